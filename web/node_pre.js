// Runs inside the node build before main(): the folders the game reads from the environment are
// the machine's, as they are for the native program.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (const name of ['HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME', 'BW_TEST_TMP', 'LANG', 'LC_ALL']) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
});
