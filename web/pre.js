// Runs inside the game's module before main(): the data folder lives in the browser's storage
// (IndexedDB), read back before the game opens its settings.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('bw-storage');
  FS.syncfs(true, function (error) {
    if (error) {
      // Writing back would replace what could not be read: this run keeps its settings in memory.
      console.error("Brindlewick: the settings in the browser's storage could not be read (" + error + ').');
    } else {
      Module.bwStorageReady = true;
    }
    removeRunDependency('bw-storage');
  });
});
