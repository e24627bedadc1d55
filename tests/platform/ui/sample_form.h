#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ui/ui.h"

namespace dm::ui::test {

// The form that the display test shows on the SDL backend and renders headless:
// a label and a button that changes the label.
class SampleForm : public Form {
 public:
  SampleForm() {
    setCaption("Drawmaster UI check");
    setBorderStyle(BorderStyle::bsSingle);
    setPosition(Position::poScreenCenter);
    setClientSize(240, 90);
    label = &add<Label>();
    label->setCaption("Not pressed yet");
    label->setLeft(16);
    label->setTop(16);
    button = &add<Button>();
    button->setCaption("&Press me");
    button->setBounds(16, 48, 90, 25);
    button->onClick = [this](Control&) {
      ++clicks;
      label->setCaption("Pressed");
    };
  }
  Label* label;
  Button* button;
  int clicks = 0;
};

// A dump of a form's client pixels as direct colours: width, height, then rows.
inline void writeDump(const std::filesystem::path& file, int w, int h, const std::vector<std::int32_t>& pixels) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&w), sizeof w);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(pixels.data()),
            static_cast<std::streamsize>(pixels.size() * sizeof(std::int32_t)));
}

inline bool readDump(const std::filesystem::path& file, int& w, int& h, std::vector<std::int32_t>& pixels) {
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&w), sizeof w) || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  pixels.resize(static_cast<std::size_t>(w) * h);
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4)));
}

}  // namespace dm::ui::test
