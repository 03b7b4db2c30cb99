// The browser's side of OutputFileWeb.cpp: a table leaves the program as a
// download. Its bytes go into a file of the browser's storage private to the
// page, written straight from the heap and copied by the download from
// there; where the page has no such storage (an address that is not
// secure) they are copied into memory instead, which costs that memory and
// two copies more.
//
// What the module's embedding does with it:
//   createPixelizer({ onDownload(download) { ... } })
//     a whole table is handed over: download.name, download.blob (a
//     promise of its bytes), download.stored (its file in the storage, or
//     null) and download.keptMs: how long it may take the download to read
//     the bytes, after which a file left in the storage goes at the next
//     start or save;
//   await module.withTableStorage(() => module._pixelizer_save(...))
//     runs a save with a file of the storage made ready for its table (the
//     storage is asynchronous, a save is not);
//   module.forgetTable(stored)
//     removes a stored table once its download has read it.
// Pointers above 2 GiB reach JavaScript negative: ">>> 0" first.
mergeInto(LibraryManager.library, {
  $PixelizerDownloads__deps: ['$MEMFS'],
  $PixelizerDownloads: {
    // Downloads in the making, by number.
    next: 1,
    open: {},
    // The storage's file for the next table, made ready before a save.
    ready: null,
    saves: 0,
    // Long enough for any download to have read a table.
    KEPT_MS: 60000,
    FOLDER: 'tables',

    folder: async function () {
      if (!self.FileSystemSyncAccessHandle || !navigator.storage || !navigator.storage.getDirectory)
        return null;
      try {
        const root = await navigator.storage.getDirectory();
        return await root.getDirectoryHandle(PixelizerDownloads.FOLDER, { create: true });
      } catch (error) {
        return null;
      }
    },
    // Files are named by the time they were made.
    removeOld: async function (folder) {
      const names = [];
      for await (const name of folder.keys())
        names.push(name);
      for (const name of names)
        if (!(Date.now() - parseInt(name, 10) < PixelizerDownloads.KEPT_MS))
          await folder.removeEntry(name).catch(() => {});
    },
    // Null where the page has no such storage.
    prepare: async function () {
      const folder = await PixelizerDownloads.folder();
      if (!folder)
        return null;
      try {
        await PixelizerDownloads.removeOld(folder);
        const name = `${Date.now()}-${++PixelizerDownloads.saves}`;
        const handle = await folder.getFileHandle(name, { create: true });
        return { folder, name, handle, access: await handle.createSyncAccessHandle() };
      } catch (error) {
        return null;
      }
    },
    drop: function (file) {
      file.access.close();
      file.folder.removeEntry(file.name).catch(() => {});
    },
    forget: async function (name) {
      const folder = await PixelizerDownloads.folder();
      if (folder)
        await folder.removeEntry(name).catch(() => {});
    },
  },
  // The in-memory file system, where a library that writes by name puts the
  // table and a workbook's scratch files, grows a file by an eighth at a
  // time beyond 1 MiB, copying all of it each time: hundreds of MiB of
  // scratch files took most of a large workbook's time so. Grown by
  // doubling, each byte is copied about once.
  $PixelizerDownloads__postset: `
    (function () {
      var expand = MEMFS.expandFileStorage;
      MEMFS.expandFileStorage = function (node, capacity) {
        // Called before every write: only a write beyond the file's room grows it.
        var room = node.contents ? node.contents.length : 0;
        var wanted = capacity >>> 0;
        expand.call(MEMFS, node, wanted > room ? Math.max(wanted, 2 * room) : wanted);
      };
    })();
    Module['withTableStorage'] = async function (save) {
      PixelizerDownloads.ready = await PixelizerDownloads.prepare();
      try {
        return save();
      } finally {
        // Made ready, but the save wrote no table.
        if (PixelizerDownloads.ready)
          PixelizerDownloads.drop(PixelizerDownloads.ready);
        PixelizerDownloads.ready = null;
      }
    };
    Module['forgetTable'] = PixelizerDownloads.forget;
    PixelizerDownloads.folder().then((folder) => folder && PixelizerDownloads.removeOld(folder)).catch(() => {});
  `,

  // The outcomes, as OutputFileWeb.cpp reads them: written, no room in the
  // page's storage, no memory.
  pixelizer_download_open__deps: ['$PixelizerDownloads'],
  pixelizer_download_open: function () {
    var download = PixelizerDownloads.next++;
    var file = PixelizerDownloads.ready;
    PixelizerDownloads.ready = null;
    PixelizerDownloads.open[download] = file ? { file: file, written: 0 } : { parts: [] };
    return download;
  },
  pixelizer_download_append__deps: ['$PixelizerDownloads'],
  pixelizer_download_append: function (download, data, size) {
    var table = PixelizerDownloads.open[download];
    data >>>= 0;
    var bytes = HEAPU8.subarray(data, data + (size >>> 0));
    if (table.file) {
      try {
        var written = table.file.access.write(bytes, { at: table.written });
        table.written += written;
        return written === bytes.length ? 0 : 1;
      } catch (error) {
        return 1;
      }
    }
    try {
      table.parts.push(bytes.slice());
      return 0;
    } catch (error) {
      return 2;
    }
  },
  pixelizer_download_deliver__deps: ['$PixelizerDownloads'],
  pixelizer_download_deliver: function (download, name) {
    var table = PixelizerDownloads.open[download];
    var blob;
    try {
      if (table.file) {
        // Not flushed: the download reads the bytes as written, and a file
        // that lives a minute gains nothing from waiting until the disk
        // holds it, which took a third of a large table's save.
        table.file.access.close();
        blob = table.file.handle.getFile();
      } else {
        blob = Promise.resolve(new Blob(table.parts));
      }
    } catch (error) {
      return table.file ? 1 : 2;
    }
    delete PixelizerDownloads.open[download];
    Module['onDownload']({
      name: UTF8ToString(name >>> 0),
      blob: blob,
      stored: table.file ? table.file.name : null,
      keptMs: PixelizerDownloads.KEPT_MS,
    });
    return 0;
  },
  pixelizer_download_drop__deps: ['$PixelizerDownloads'],
  pixelizer_download_drop: function (download) {
    var table = PixelizerDownloads.open[download];
    delete PixelizerDownloads.open[download];
    if (table.file)
      PixelizerDownloads.drop(table.file);
  },
});
