/*
 * Builds texts shown to the user: labels and extension lists of file types, the message-box
 * caption from the program's path, and failure texts that end in a full stop.
 */
#include "app/core/Messages.h"

#include "platform/FileNames.h"
#include "platform/LowerCase.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace pix {

namespace {

// The platform's own text for exhausted drawing resources and memory.
constexpr const char* kOutOfSystemResources = "Out of system resources";

// A UTF-8 sequence is one character: its lead byte and the bytes after it
// that continue it.
std::size_t FirstCharacterLength(const std::string& text)
{
    std::size_t length = text.empty() ? 0 : 1;
    // Counts the continuation bytes, 10xxxxxx, after the lead byte: "É" encoded as two bytes gives
    // 2, an ASCII letter gives 1 and empty text gives 0.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

TFileType PictureFileType()
{
    return {kPictureDescription, "*.png"};
}

TFileType PaletteFileType()
{
    return {kPaletteDescription, "*.gpl;*.txt;*.csv"};
}

std::string FileTypeLabel(const TFileType& type)
{
    std::string patterns = type.Pattern;
    // "*.gpl;*.txt;*.csv" becomes "Description (*.gpl *.txt *.csv)".
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    return type.Description + " (" + patterns + ")";
}

std::string FileTypeExtensions(const TFileType& type)
{
    std::string extensions;
    for (const char c : type.Pattern)
        if (c != '*')
            extensions += c == ';' ? ',' : c;
    return extensions;
}

std::string ApplicationTitle(const std::string& programFilePath)
{
    const std::string fileName = FilePart(programFilePath);
    // With no "." at all, find gives npos and the whole name is kept. "PIXELIZER.exe" gives
    // "PIXELIZER", then "Pixelizer".
    const std::string stem = fileName.substr(0, fileName.find('.'));
    const std::size_t first = FirstCharacterLength(stem);
    return stem.substr(0, first) + LowerCase(std::string_view(stem).substr(first));
}

std::string WithFullStop(std::string message)
{
    // The cast keeps UTF-8 bytes above '.' even where char is signed; an empty message stays
    // empty.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

std::string FailureMessage(const std::exception& failure)
{
    // Matched by dynamic type, so classes derived from bad_alloc also get the system's words.
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return kOutOfSystemResources;
    return failure.what();
}

std::string FailureText(const std::exception& failure)
{
    return WithFullStop(FailureMessage(failure));
}

} // namespace pix
