'use strict';
// The worker that runs the window's core: it answers the page's messages
// one at a time, in the order they came, so a job never overlaps another.
// Pictures leave as {width, height, bytes} with red, green, blue, alpha
// bytes; their buffers are handed over, not copied.

importScripts('pixelizer.js');

// A pass reports to the page at most this often; the core reports far more.
const REPORT_INTERVAL_MS = 50;
// Where the picked file is seen by the core while it is read: in the
// runtime's in-memory file system, which takes the file's bytes over as
// they are, and drops them once the picture is loaded.
const PICKED_FOLDER = '/picked';

let lastReport = 0;
const started = createPixelizer({
  onPassBegin(label) {
    lastReport = 0;
    postMessage({ type: 'pass', label });
  },
  onPassReport(step) {
    const now = performance.now();
    if (now - lastReport < REPORT_INTERVAL_MS)
      return;
    lastReport = now;
    postMessage({ type: 'report', step });
  },
  onPassEnd() {
    postMessage({ type: 'passEnd' });
  },
  // A whole table, from the platform's downloads (platform/OutputFileWeb.js).
  onDownload({ name, blob, stored, keptMs }) {
    blob.then(
      (bytes) => postMessage({ type: 'download', name, blob: bytes, stored, keptMs }),
      (error) => postMessage({ type: 'failure', message: String(error.message || error) }));
  },
});

let module = null;
// How many pictures the buttons show between them, as the core says.
let buttonPictures = 0;

function text(pointer) {
  return pointer ? module.UTF8ToString(pointer) : null;
}

// The picture the core painted, read out of the heap before the next
// painting reuses its bytes.
function painted(pointer) {
  const fields = (pointer >>> 0) / 4;
  const width = module.HEAP32[fields];
  const height = module.HEAP32[fields + 1];
  const bytes = module.HEAPU32[fields + 2];
  return { width, height, bytes: module.HEAPU8.slice(bytes, bytes + width * height * 4) };
}

function pictures(view) {
  const buttons = [];
  for (let index = 0; index < buttonPictures; ++index)
    buttons.push(painted(module._pixelizer_paint_button(index, view.ratio)));
  return { buttons, preview: preview(view) };
}

function preview(view) {
  return painted(module._pixelizer_paint_preview(view.previewWidth, view.previewHeight, view.ratio));
}

function transferred(message) {
  const buffers = [];
  for (const picture of [message.preview, ...(message.buttons || [])])
    if (picture)
      buffers.push(picture.bytes.buffer);
  postMessage(message, buffers);
}

// A picked file as the core sees it: its name in the runtime's file
// system, or null for none; written is false when the browser could no
// longer read it (changed or gone since it was picked), which makes it one
// that cannot be opened: the core says so.
async function picked(file) {
  if (!file)
    return { name: null, written: false };
  const name = PICKED_FOLDER + '/' + file.name;
  module.FS.mkdirTree(PICKED_FOLDER);
  try {
    module.FS.writeFile(name, new Uint8Array(await file.arrayBuffer()), { canOwn: true });
    return { name, written: true };
  } catch (error) {
    return { name, written: false };
  }
}

function dropPicked(file) {
  if (file.written)
    module.FS.unlink(file.name);
}

async function load(message) {
  const file = await picked(message.file);
  const failure = text(module.ccall('pixelizer_load', 'number', ['string'], [file.name]));
  dropPicked(file);
  const changed = module._pixelizer_picture_changed() !== 0;
  transferred({ type: 'loaded', failure, preview: changed ? preview(message.view) : null });
}

async function save(message) {
  const palette = await picked(message.palette);
  const failure = await module.withTableStorage(() => text(module.ccall('pixelizer_save', 'number',
    ['number', 'number', 'string'], [message.kind, message.colours, palette.name])));
  dropPicked(palette);
  postMessage({ type: 'saved', failure });
}

async function create(message) {
  const texts = text(module.ccall('pixelizer_create', 'number', ['number', 'string'],
    [message.background, new URL('pixelizer.wasm', location.href).pathname]));
  module._pixelizer_picture_changed();
  const described = JSON.parse(texts);
  buttonPictures = described.buttonPictures;
  transferred({ type: 'created', texts: described, ...pictures(message.view) });
}

function handle(message) {
  switch (message.type) {
  case 'create':
    return create(message);
  case 'load':
    return load(message);
  case 'save':
    return save(message);
  case 'forget':
    return module.forgetTable(message.stored);
  case 'paint':
    transferred({ type: 'painted', ...pictures(message.view) });
    break;
  }
}

let queue = started.then((created) => {
  module = created;
});
onmessage = (event) => {
  queue = queue.then(() => handle(event.data)).catch((error) => {
    // A fault of the module itself (a trap, an abort): its state is
    // unknown from here on, and the page replaces this worker.
    postMessage({ type: 'broken', message: String(error && error.message || error) });
  });
};
