// What the window's core (WebWindow.cpp) asks of the worker script around
// it: the progress of a pass. The worker script supplies the handlers
// (onPassBegin, onPassReport, onPassEnd) when it creates the module.
// Pointers above 2 GiB reach JavaScript negative: ">>> 0" first.
mergeInto(LibraryManager.library, {
  pixelizer_pass_begin: function (label) {
    Module['onPassBegin'](UTF8ToString(label >>> 0));
  },
  pixelizer_pass_report: function (step) {
    Module['onPassReport'](step);
  },
  pixelizer_pass_end: function () {
    Module['onPassEnd']();
  },
});
