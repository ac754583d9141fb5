/*
 * Builds the preset menu's entries and steps through presets by id. buildPresetMenu lays out the
 * init item, the factory presets with a heading at each change of category, the user presets named
 * by file, and then the commands. stepPresetId maps each id to one list of positions, factory
 * presets first and user presets after, and moves around that list with wrap-around.
 */
#include "PresetMenu.h"

std::vector<PresetMenuEntry> buildPresetMenu (const juce::Array<FactoryPresetInfo>& factoryPresets,
                                              const juce::StringArray& userPresetPaths)
{
    using Kind = PresetMenuEntry::Kind;
    std::vector<PresetMenuEntry> menu;

    // This item and "Reset to Default" share resetPresetItemId, so both trigger the same action.
    menu.push_back ({ Kind::item, "Default (Init)", resetPresetItemId });
    menu.push_back ({ Kind::separator, {}, 0 });
    menu.push_back ({ Kind::heading, "FACTORY", 0 });

    juce::String previousCategory;

    for (int i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets.getReference (i);

        // A heading is added only when the category differs from the previous preset's. A category
        // split by another category gets a second heading.
        if (preset.category != previousCategory)
            menu.push_back ({ Kind::heading, preset.category, 0 });

        previousCategory = preset.category;

        // A nameless preset keeps its id so that later ids still match the list.
        if (preset.name.isNotEmpty())
            menu.push_back ({ Kind::item, preset.name, i + 1 });
    }

    if (! userPresetPaths.isEmpty())
    {
        menu.push_back ({ Kind::separator, {}, 0 });
        menu.push_back ({ Kind::heading, "USER", 0 });

        for (int i = 0; i < userPresetPaths.size(); ++i)
            menu.push_back ({ Kind::item, juce::File (userPresetPaths[i]).getFileNameWithoutExtension(),
                              firstUserPresetItemId + i });
    }

    menu.push_back ({ Kind::separator, {}, 0 });
    menu.push_back ({ Kind::item, "Reset to Default", resetPresetItemId });
    menu.push_back ({ Kind::item, "Save preset...", savePresetItemId });
    menu.push_back ({ Kind::item, "Load preset file...", loadPresetFileItemId });

    // Delete is offered only when at least one user preset exists.
    if (! userPresetPaths.isEmpty())
        menu.push_back ({ Kind::item, "Delete a user preset...", deleteUserPresetItemId });

    return menu;
}

int stepPresetId (int currentId, int factoryPresetCount, int userPresetCount, int delta)
{
    const int factoryCount = juce::jmax (0, factoryPresetCount);
    const int size = factoryCount + juce::jmax (0, userPresetCount);

    if (size == 0)
        return 0;

    auto idAt = [factoryCount] (int position)
    {
        return position < factoryCount ? position + 1 : firstUserPresetItemId + position - factoryCount;
    };

    int position = -1;

    // Factory ids 1..factoryCount map to positions 0..factoryCount-1, and user ids continue after
    // them.
    if (currentId >= 1 && currentId <= factoryCount)
        position = currentId - 1;
    else if (currentId >= firstUserPresetItemId && currentId < firstUserPresetItemId + size - factoryCount)
        position = factoryCount + currentId - firstUserPresetItemId;

    // An id outside both ranges, such as resetPresetItemId, starts at the first preset for delta >
    // 0 and at the last otherwise.
    if (position < 0)
        return idAt (delta > 0 ? 0 : size - 1);

    // The double modulo keeps negative sums in range. With size 5, position 0 and delta -1, (-1 %
    // 5 + 5) % 5 gives 4, the last preset.
    return idAt (((position + delta) % size + size) % size);
}
