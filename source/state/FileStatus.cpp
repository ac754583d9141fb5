/*
 * Fills a FileStatus from one POSIX stat call on Linux, BSD and macOS, and from separate JUCE
 * queries elsewhere.
 */
#include "FileStatus.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/stat.h>
#endif

FileStatus readFileStatus (const juce::File& file)
{
    FileStatus status;

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat info {};

    // An empty path or a failed stat returns the defaults: not existing, size 0, time 0.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return status;

    status.exists = true;
    status.isRegularFile = S_ISREG (info.st_mode);
    status.size = (juce::int64) info.st_size;
   #if JUCE_MAC
    const auto& modified = info.st_mtimespec;
   #else
    const auto& modified = info.st_mtim;
   #endif
    // Seconds and nanoseconds to milliseconds: 12 s and 345678901 ns give 12345 ms.
    status.modificationMs = (juce::int64) modified.tv_sec * 1000 + (juce::int64) modified.tv_nsec / 1000000;
   #else
    status.exists = file.exists();
    status.isRegularFile = file.existsAsFile();
    status.size = file.getSize();
    status.modificationMs = file.getLastModificationTime().toMilliseconds();
   #endif

    return status;
}
