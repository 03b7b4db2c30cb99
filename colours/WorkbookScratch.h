#pragma once

// The workbook library keeps each sheet's rows in a scratch file and, to put
// the package together, reads them back twice: into a scratch file of the
// whole sheet, and from that into the compressed package. That is about
// half of a large workbook's time, and the library says nothing while it
// runs. Its reads of the scratch files are where the save sees it: they
// pass through the project's code, which counts them for the progress,
// ends the work when the save is cancelled, and notes a scratch file that
// could not be written or read, which the library itself lets pass.
//
// How the reads are seen depends on the C library: where it has custom
// streams (fopencookie), a sheet's scratch files are replaced by streams of
// the project's that pass everything through (WorkbookScratchStreams.cpp);
// on Windows, where it has none, the library's calls of fread are linked to
// the project's (WorkbookScratchWindows.cpp).

#include <cstddef>
#include <xlsxwriter.h>

namespace pix {

// What the scratch files tell.
class TScratchWatch {
public:
    virtual ~TScratchWatch() = default;
    // Before bytes are read back: false once the save is cancelled; the
    // read then delivers nothing, and so does every one after it.
    virtual bool Reading(std::size_t bytes) = 0;
    // The bytes read back.
    virtual void Read(std::size_t bytes) = 0;
    // A scratch file could not be written or read: the platform's error
    // number.
    virtual void Failed(int error) = 0;
};

// The reads of the library's scratch files pass through watch while this
// object lives, on this thread.
class TWatchedScratch {
public:
    explicit TWatchedScratch(TScratchWatch& watch);
    ~TWatchedScratch();
    TWatchedScratch(const TWatchedScratch&) = delete;
    TWatchedScratch& operator=(const TWatchedScratch&) = delete;

    // A sheet just added, its rows still to be written.
    void Watch(lxw_worksheet* sheet);

private:
    TScratchWatch& fWatch;
};

} // namespace pix
