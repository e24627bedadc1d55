#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"

// Driving the headless backend from tests: a virtual clock, injected input, answers
// to modal boxes, and the pixels each window shows. Every function needs the
// headless backend in force (selectBackend(BackendKind::Headless) first) and runs
// on the UI thread.
namespace dm::ui::headless {

// Makes the headless backend the process's backend; false if another is in force.
bool use();

// Moves the virtual clock forward by `ms`, firing each timer at its exact due time
// (in due order) and dispatching what the handlers cause, then paints.
void advance(Millis ms);
// Sets the virtual clock to `ms` (never backwards) without firing anything.
void setNow(Millis ms);

// Input through the same path as a real device: hit testing, capture, modal refusal.
// Positions are in the form's client coordinates.
void press(Form& form, Point pos, MouseButton button = MouseButton::Left);
void release(Form& form, Point pos, MouseButton button = MouseButton::Left);
void move(Form& form, Point pos);
// A press and release at the same place.
void click(Form& form, Point pos, MouseButton button = MouseButton::Left);
// Press and release, then the second press (marked as a double click) and its release.
void doubleClick(Form& form, Point pos);
// A click at the centre of a control, sent to its form.
void click(Control& control, MouseButton button = MouseButton::Left);
void key(Form& form, Key key, Modifiers mods = Modifiers::none, char32_t ch = 0);
// The window system's repeat of a key held down.
void heldKey(Form& form, Key key, char32_t ch = 0);
// Types text as Key::Character presses.
void type(Form& form, std::string_view text);
// The window system's close command (the title bar's close button).
void requestClose(Form& form);

// How a test answers modal loops. A handler gets the form that runs the innermost
// modal loop each time that loop has nothing left to do; it may advance the clock,
// send input (to the box or elsewhere) and must eventually end the loop. Replaces
// the previous handler; an empty function removes it.
void onModal(std::function<void(Form& modal)> handler);
// Queued answers for message boxes, used when no handler is set: each box takes the
// front answer when it opens.
enum class Answer { ok, enter, escape, close };
void queueAnswers(std::deque<Answer> answers);
std::size_t pendingAnswers();
void clearAnswers();

// What the window shows (what was last presented) at a client pixel, as a direct
// colour; clInvalid outside the window.
gfx::TColor pixel(const Form& form, int x, int y);
// How many times the form's window was presented to.
int presentCount(const Form& form);
// Saves what the window shows as a PNG; returns false if it could not be written.
bool savePng(const Form& form, const std::filesystem::path& file);
// Where test artefacts go: $DM_ARTIFACTS if set, else the working directory.
std::filesystem::path artefactDir();

}  // namespace dm::ui::headless
