/*
 * Finds the user preset folder inside the user's application-data folder. It returns an empty File
 * when there is no home folder or the application-data folder is empty or the root; every caller
 * treats that as "no folder". It also lists the folder's .json files and turns a chosen save file
 * into its .json target.
 */
#include "UserPresetFolder.h"

juce::File getUserPresetFolder()
{
    // Without a home folder JUCE would place the application-data folder at the root
    // of the file system, where it is shared with every other user.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};

    return getUserPresetFolderWithin (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File getUserPresetFolderWithin (const juce::File& applicationDataFolder)
{
    // Split from the lookup so any application-data folder can be passed in.
    if (applicationDataFolder == juce::File() || applicationDataFolder.isRoot())
        return {};

    return applicationDataFolder.getChildFile ("Application Support")
                                .getChildFile ("Brelk Audio")
                                .getChildFile ("Brelk EQ")
                                .getChildFile ("Presets");
}

juce::StringArray listUserPresetPaths (const juce::File& folder)
{
    juce::StringArray paths;

    // A missing or empty folder gives an empty list. The search is not recursive, so presets in
    // subfolders are not listed.
    if (folder != juce::File() && folder.isDirectory())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            paths.add (file.getFullPathName());

    return paths;
}

PresetSaveTarget getPresetSaveTarget (const juce::File& chosenFile)
{
    // Only the extension is added. "Bass" becomes "Bass.json", and "Bass.txt" becomes
    // "Bass.txt.json".
    const auto file = chosenFile.hasFileExtension ("json")
                          ? chosenFile
                          : chosenFile.getSiblingFile (chosenFile.getFileName() + ".json");

    // The preset's name is the file name without the extension.
    return { file, file.getFileNameWithoutExtension() };
}
