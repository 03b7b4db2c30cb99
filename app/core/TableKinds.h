#pragma once

// The kinds of table the program writes, as one list that every front-end
// reads: the save dialogs' types, the page's choice and pixcsv's options
// come from it, and the chosen name's extension picks the writer. A new
// kind is its writer, a row in TableKinds.cpp, its description among the
// texts and the link to its library.

#include "app/core/Messages.h"
#include "colours/TableWriter.h"

#include <span>
#include <string>
#include <string_view>

namespace pix {

struct TTableKind {
    // ".csv": a file name ending in it, in any letter case, asks for this
    // kind, and a name derived for it ends in it.
    const char* Extension;
    // The kind's type in the save dialogs, before its pattern.
    const char* Description;
    // What pixcsv's messages call one table of this kind.
    const char* Noun;
    // The writer with its default options; pixcsv may make one with options
    // of its own.
    const TTableWriter& Writer;

    // The extension without its dot: names the kind in pixcsv's options
    // ("--xlsx") and the page's choice, and is the suffix the save dialogs
    // give a name typed without one.
    std::string_view Key() const { return std::string_view(Extension).substr(1); }
    // Its type in the save dialogs: the description and "*.csv".
    TFileType FileType() const { return {Description, std::string("*") + Extension}; }
};

// Every kind, in the order of the save dialogs' types. The first is the
// default: every save starts from it, and a name that asks for no other
// kind is written as it.
std::span<const TTableKind> TableKinds();
const TTableKind& DefaultTableKind();

// The kind a file name asks for by its extension.
const TTableKind& KindOfName(const std::string& fileName);

// The table's name derived from name (the picture's or a table's) for a
// kind: its extension replaced by the kind's.
std::string NameOfKind(const std::string& name, const TTableKind& kind);

} // namespace pix
