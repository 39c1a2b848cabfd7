// Appended to the intro's runtime script (the minimal runtime, which keeps its exports in globals): once
// the wasm is running, the exports the page calls go on Module and the page hears that it may start.
function ready() {
  Module._zelvo_intro_start = _zelvo_intro_start;
  Module._zelvo_intro_state = _zelvo_intro_state;
  Module._zelvo_frames_shown = _zelvo_frames_shown;
  Module._zelvo_present_ms = _zelvo_present_ms;
  Module._zelvo_presents_timed = _zelvo_presents_timed;
  Module._zelvo_plain_copy_ms = _zelvo_plain_copy_ms;
  Module._zelvo_blit_back = _zelvo_blit_back;
  Module.onRuntimeInitialized();
}
