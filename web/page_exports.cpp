// What the page's script calls: the form's steps, its grid and its bells.
// The command line is the program's own main, run in a worker.
#include <emscripten/emscripten.h>

#include <cstddef>

#include "web/page_console.hpp"
#include "web/page_form.hpp"

using velmorantis::Cell;
using velmorantis::PageForm;

// The page reads the grid's cells straight from memory, 8 bytes each: the
// code point, then the colour.
static_assert(sizeof(Cell) == 8 && offsetof(Cell, glyph) == 0 && offsetof(Cell, colour) == 4);

extern "C" {

EMSCRIPTEN_KEEPALIVE PageForm* velmorantis_form_new() { return new PageForm; }
EMSCRIPTEN_KEEPALIVE void velmorantis_form_delete(PageForm* form) { delete form; }

// Each of these returns the milliseconds after which the page calls
// velmorantis_form_timer, or -1 once the program has ended.
EMSCRIPTEN_KEEPALIVE double velmorantis_form_start(PageForm* form) {
  velmorantis::startPageForm(*form);
  return velmorantis::pageTimer(*form);
}
EMSCRIPTEN_KEEPALIVE double velmorantis_form_key(PageForm* form, const char* bytes, int length) {
  if (length > 0)
    velmorantis::pageKey(*form, velmorantis::KeyCode(bytes, static_cast<std::size_t>(length)));
  return velmorantis::pageTimer(*form);
}
EMSCRIPTEN_KEEPALIVE double velmorantis_form_timer(PageForm* form) {
  return velmorantis::pageTimer(*form);
}

EMSCRIPTEN_KEEPALIVE const Cell* velmorantis_form_grid(PageForm* form) {
  return form->console.grid.data();
}
// Whether the grid changed since the last call.
EMSCRIPTEN_KEEPALIVE int velmorantis_form_changed(PageForm* form) {
  const bool changed = form->console.changed;
  form->console.changed = false;
  return changed ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int velmorantis_form_bells(PageForm* form) {
  return velmorantis::takeBells(form->console);
}
EMSCRIPTEN_KEEPALIVE int velmorantis_form_ended(PageForm* form) {
  return form->stage == velmorantis::PageStage::kEnded ? 1 : 0;
}
}
