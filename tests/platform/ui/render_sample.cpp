// Renders the display test's sample form on the headless backend, as it looks after
// its button was clicked, and writes the pixel dump named on the command line.
#include <cstdio>

#include "platform/ui/headless/headless.h"
#include "tests/platform/ui/sample_form.h"

int main(int argc, char** argv) {
  using namespace dm::ui;
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_sample DUMP_FILE\n");
    return 2;
  }
  if (!headless::use()) {
    std::fprintf(stderr, "render_sample: the headless backend is not available\n");
    return 1;
  }
  test::SampleForm form;
  form.show();
  app().processPending();
  headless::click(*form.button);
  std::vector<std::int32_t> pixels;
  for (int y = 0; y < form.height(); ++y)
    for (int x = 0; x < form.width(); ++x) pixels.push_back(headless::pixel(form, x, y));
  test::writeDump(argv[1], form.width(), form.height(), pixels);
  headless::savePng(form, headless::artefactDir() / "ui_sample_headless.png");
  return form.clicks == 1 ? 0 : 1;
}
