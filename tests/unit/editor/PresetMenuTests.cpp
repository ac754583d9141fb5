/*
 * Checks three things. First, how buildPresetMenu lays out the preset menu from the factory
 * presets and the user preset paths. Second, how stepPresetId walks the presets with wrap-around.
 * Third, how the user preset folder helpers name a save target, place the folder and list its
 * files. In the menu, "Default (Init)" and "Reset to Default" share command id 8000. Factory items
 * are numbered from 1 in list order and user items from 7000. "Save preset...", "Load preset
 * file..." and, only when user presets exist, "Delete a user preset..." close the menu.
 */
#include <gtest/gtest.h>

#include "editor/topbar/PresetMenu.h"
#include "editor/topbar/UserPresetFolder.h"

// gtest picks up this overload to print a PresetMenuEntry in failure messages, naming its kind,
// text and id.
void PrintTo (const PresetMenuEntry& e, std::ostream* os)
{
    using Kind = PresetMenuEntry::Kind;
    *os << (e.kind == Kind::item ? "item " : e.kind == Kind::heading ? "heading " : "separator ") << e.text << " " << e.id;
}

namespace
{
    using Kind = PresetMenuEntry::Kind;

    // Expected entries are built with these helpers; headings and separators always carry id 0,
    // and a separator has no text.
    PresetMenuEntry item (const char* text, int id) { return { Kind::item, text, id }; }
    PresetMenuEntry heading (const char* text)      { return { Kind::heading, text, 0 }; }
    PresetMenuEntry separator()                     { return { Kind::separator, {}, 0 }; }


    // Names and categories are added in the order given, and the third field of each
    // FactoryPresetInfo is left default-constructed.
    juce::Array<FactoryPresetInfo> factory (std::initializer_list<std::pair<const char*, const char*>> namesAndCategories)
    {
        juce::Array<FactoryPresetInfo> list;
        for (const auto& [name, category] : namesAndCategories)
            list.add ({ name, category, {} });
        return list;
    }

    // The size check comes first so the loop never indexes past the end of `actual`; a failed
    // ASSERT_EQ returns from this helper only, and each mismatch reports its index.
    void expectMenu (const std::vector<PresetMenuEntry>& actual, const std::vector<PresetMenuEntry>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (actual[i], expected[i]) << "entry " << i;
    }
}

TEST (PresetMenu, WithoutUserPresetsThereIsNoUserSectionAndNoDeleteItem)
{
    // A single factory preset "Air" in "Vocal" gets id 1 under a "Vocal" heading; with no user
    // paths there is no USER heading and no 9003 item.
    expectMenu (buildPresetMenu (factory ({ { "Air", "Vocal" } }), {}),
                { item ("Default (Init)", 8000), separator(), heading ("FACTORY"), heading ("Vocal"), item ("Air", 1),
                  separator(), item ("Reset to Default", 8000), item ("Save preset...", 9002),
                  item ("Load preset file...", 9001) });
}

TEST (PresetMenu, UserPresetsFollowUnderUserWithTheDeleteItemLast)
{
    // A user item's text is the file name with only the final .json removed, so "Bright.Vocal"
    // keeps its inner dot; ids run 7000, 7001 in path order. An empty factory list still yields
    // the FACTORY heading, followed directly by a separator.
    expectMenu (buildPresetMenu ({}, { "/home/u/Presets/Warm.json", "/home/u/Presets/Bright.Vocal.json" }),
                { item ("Default (Init)", 8000), separator(), heading ("FACTORY"),
                  separator(), heading ("USER"), item ("Warm", 7000), item ("Bright.Vocal", 7001),
                  separator(), item ("Reset to Default", 8000), item ("Save preset...", 9002),
                  item ("Load preset file...", 9001), item ("Delete a user preset...", 9003) });
}

TEST (PresetMenu, CategoryHeadingsAppearWhenTheCategoryChanges)
{
    // A heading is emitted whenever a preset's category differs from the one before, so A gets a
    // second heading after B. The nameless fourth preset adds no item but still uses up id 4, so
    // "Five" gets id 5.
    const auto menu = buildPresetMenu (factory ({ { "One", "A" }, { "Two", "A" }, { "Three", "B" }, { "", "B" }, { "Five", "A" } }), {});

    const std::vector<PresetMenuEntry> expectedStart = {
        item ("Default (Init)", 8000), separator(), heading ("FACTORY"),
        heading ("A"), item ("One", 1), item ("Two", 2),
        heading ("B"), item ("Three", 3),   // the nameless fourth keeps id 4 without an item
        heading ("A"), item ("Five", 5), separator()
    };
    // Only the factory part of the menu up to its closing separator is compared; the cast gives
    // the iterator offset a signed type.
    expectMenu ({ menu.begin(), menu.begin() + (long) expectedStart.size() }, expectedStart);
}

TEST (PresetMenu, SteppingWrapsAndStartsFromTheEnds)
{
    struct Case { int current, factoryCount, userCount, delta, expected; const char* what; };
    // Factory ids 1..factoryCount and user ids 7000..7000+userCount-1 form one ring. For example,
    // with 3 factory and 2 user presets, 3 steps +1 to 7000, and 7001 steps +1 back to 1. An id
    // outside the ring (0, a deleted user preset, command 8000) starts at the first entry for +1
    // and at the last for -1. An empty ring returns 0.
    const Case cases[] = {
        { 0,    3, 2, +1, 1,    "> from nothing: first factory preset" },
        { 0,    0, 2, +1, 7000, "> from nothing without factory presets: first user preset" },
        { 0,    3, 2, -1, 7001, "< from nothing: last user preset" },
        { 0,    3, 0, -1, 3,    "< from nothing without user presets: last factory preset" },
        { 7001, 3, 2, +1, 1,    "> on the last user preset wraps to factory 1" },
        { 1,    3, 2, -1, 7001, "< on factory 1 wraps to the last user preset" },
        { 3,    3, 2, +1, 7000, "> crosses from factory to user" },
        { 7000, 3, 2, -1, 3,    "< crosses from user to factory" },
        { 2,    3, 2, +1, 3,    "> inside the factory list" },
        { 7001, 3, 1, +1, 1,    "a deleted user preset's id names nothing: > starts at the first" },
        { 7001, 3, 1, -1, 7000, "a deleted user preset's id names nothing: < starts at the last" },
        { 8000, 3, 1, +1, 1,    "a command id names no preset" },
        { 1,    1, 0, +1, 1,    "a single preset steps onto itself" },
        { 0,    0, 0, +1, 0,    "nothing listed" },
        { 5,    0, 0, -1, 0,    "nothing listed" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stepPresetId (c.current, c.factoryCount, c.userCount, c.delta), c.expected) << c.what;
}

//==============================================================================
TEST (UserPresetFolder, SaveTargetAlwaysEndsInJson)
{
    // The folder need not exist; these helpers only compute paths.
    const juce::File folder ("/home/u/Presets");

    struct Case { const char* chosen; const char* file; const char* name; };
    // ".json" is appended unless the chosen name already ends in it, in any letter case. The
    // preset name drops the extension only when that extension is json, so "Mix.json.bak" keeps
    // its full name and gains ".json".
    const Case cases[] = {
        { "Warm.json",     "Warm.json",           "Warm" },
        { "Warm",          "Warm.json",           "Warm" },
        { "Bright.Vocal",  "Bright.Vocal.json",   "Bright.Vocal" },
        { "Loud.JSON",     "Loud.JSON",           "Loud" },
        { "Mix.json.bak",  "Mix.json.bak.json",   "Mix.json.bak" },
    };

    for (const auto& c : cases)
    {
        const auto target = getPresetSaveTarget (folder.getChildFile (c.chosen));
        EXPECT_EQ (target.file, folder.getChildFile (c.file)) << c.chosen;
        EXPECT_EQ (target.presetName, juce::String (c.name)) << c.chosen;
    }
}

TEST (UserPresetFolder, LivesUnderApplicationSupportAndNeedsARealBase)
{
    // The folder sits at a fixed sub-path under the given base. A default File or the filesystem
    // root as the base gives back a default File.
    EXPECT_EQ (getUserPresetFolderWithin (juce::File ("/home/u/.config")),
               juce::File ("/home/u/.config/Application Support/Brelk Audio/Brelk EQ/Presets"));
    EXPECT_EQ (getUserPresetFolderWithin (juce::File()), juce::File());
    EXPECT_EQ (getUserPresetFolderWithin (juce::File ("/")), juce::File());
}

TEST (UserPresetFolder, ListsOnlyJsonFilesDirectlyInside)
{
    // getNonexistentChildFile picks a fresh name, so an earlier run's leftovers never interfere;
    // createDirectory on "sub" also creates the folder itself.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brelk-user-presets", "");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub/Nested.json").replaceWithText ("{}");
    // A directory named like a preset, a .txt file and a nested .json file are all decoys around
    // the one real preset, Warm.json.
    folder.getChildFile ("Folder.json").createDirectory();
    folder.getChildFile ("Notes.txt").replaceWithText ("x");
    folder.getChildFile ("Warm.json").replaceWithText ("{}");

    // Only Warm.json is listed, as a full path: nothing from subfolders, no directories, no other
    // extensions.
    EXPECT_EQ (listUserPresetPaths (folder), juce::StringArray (folder.getChildFile ("Warm.json").getFullPathName()));
    // A missing folder and a default File both give an empty list rather than failing.
    EXPECT_TRUE (listUserPresetPaths (folder.getChildFile ("missing")).isEmpty());
    EXPECT_TRUE (listUserPresetPaths (juce::File()).isEmpty());

    // Every check above is an EXPECT, so this cleanup always runs.
    folder.deleteRecursively();
}
