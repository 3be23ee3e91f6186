// SDL2's audio for emscripten calls helpers that emscripten's own SDL2 port pulls in; SDL2 built
// from its sources asks for them here (the game calls this empty function once, at start).
mergeInto(LibraryManager.library, {
  deepfall_sdl_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  deepfall_sdl_deps: function () {},
});
