/*
 * Splits file names at the last folder separator and builds the folder and file names the save
 * dialog and exports use. Each search runs from the end, so only the last separator, or the last
 * dot, counts.
 */
#include "platform/FileNames.h"

namespace pix {

namespace {

std::size_t LastSeparator(const std::string& name)
{
    return name.find_last_of(kFolderSeparators);
}

} // namespace

std::string FolderPart(const std::string& name)
{
    const std::size_t last = LastSeparator(name);
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string FilePart(const std::string& name)
{
    const std::size_t last = LastSeparator(name);
    return last == std::string::npos ? name : name.substr(last + 1);
}

std::string DialogFolder(const std::string& folderPart)
{
    const std::size_t size = folderPart.size();
    // Example: "C:\docs\" becomes "C:\docs", but "C:\" keeps its separator because ':' comes
    // before it. A lone "/" has size 1 and stays.
    if (size > 1 && folderPart.back() != ':' && kFolderSeparators.find(folderPart.back()) != std::string_view::npos
        && folderPart[size - 2] != ':')
        return folderPart.substr(0, size - 1);
    return folderPart;
}

std::string WithExtension(const std::string& name, std::string_view extension)
{
    std::string separatorsOrDot(kFolderSeparators);
    separatorsOrDot += '.';
    const std::size_t last = name.find_last_of(separatorsOrDot);
    const std::size_t kept = last != std::string::npos && name[last] == '.' ? last : name.size();
    return name.substr(0, kept).append(extension);
}

} // namespace pix
