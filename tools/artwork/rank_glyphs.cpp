/*
 * Keeps one small bitmap per rank and hands it out by reference, without copying. The rows suit
 * Sprite::paint, but 'K' only marks where ink goes: inkOf would turn it into black, so another
 * colour needs a key function of its own.
 */
#include "tools/artwork/rank_glyphs.h"

#include <array>

namespace dm::tools {
namespace {

using Glyph = std::vector<std::string_view>;

// The order is the lookup: entry 0 is the ace and entry 12 the king. Entry 9, the "10", is wider
// than the others, so layout code should take the width from the rows and not assume 7.
const std::array<Glyph, 13> kGlyphs = {{
    {"..KKK..", "..KKK..", ".KK.KK.", ".KK.KK.", ".KK.KK.", "KK...KK", "KKKKKKK", "KK...KK", "KK...KK", "KK...KK"},
    {".KKKKK.", "KK...KK", ".....KK", ".....KK", "....KK.", "...KK..", "..KK...", ".KK....", "KK.....", "KKKKKKK"},
    {".KKKKK.", "KK...KK", ".....KK", ".....KK", "..KKKK.", ".....KK", ".....KK", ".....KK", "KK...KK", ".KKKKK."},
    {"....KK.", "...KKK.", "..KKKK.", ".KK.KK.", "KK..KK.", "KK..KK.", "KKKKKKK", "....KK.", "....KK.", "....KK."},
    {"KKKKKKK", "KK.....", "KK.....", "KKKKKK.", ".....KK", ".....KK", ".....KK", ".....KK", "KK...KK", ".KKKKK."},
    {"..KKKK.", ".KK....", "KK.....", "KK.....", "KKKKKK.", "KK...KK", "KK...KK", "KK...KK", "KK...KK", ".KKKKK."},
    {"KKKKKKK", ".....KK", "....KK.", "....KK.", "...KK..", "...KK..", "..KK...", "..KK...", "..KK...", "..KK..."},
    {".KKKKK.", "KK...KK", "KK...KK", "KK...KK", ".KKKKK.", "KK...KK", "KK...KK", "KK...KK", "KK...KK", ".KKKKK."},
    {".KKKKK.", "KK...KK", "KK...KK", "KK...KK", "KK...KK", ".KKKKKK", ".....KK", ".....KK", "....KK.", ".KKKK.."},
    {".KK..KKKK.", "KKK.KK..KK", ".KK.KK..KK", ".KK.KK..KK", ".KK.KK..KK", ".KK.KK..KK", ".KK.KK..KK", ".KK.KK..KK",
     ".KK.KK..KK", "KKKK.KKKK."},
    {"...KKKK", ".....KK", ".....KK", ".....KK", ".....KK", ".....KK", ".....KK", "KK...KK", "KK...KK", ".KKKKK."},
    {".KKKKK.", "KK...KK", "KK...KK", "KK...KK", "KK...KK", "KK...KK", "KK.KK.K", "KK..KKK", ".KKKKK.", ".....KK"},
    {"KK...KK", "KK..KK.", "KK.KK..", "KKKK...", "KKK....", "KKKK...", "KK.KK..", "KK..KK.", "KK...KK", "KK...KK"},
}};

}  // namespace

// The rank is not checked, so the caller must keep it within 1 to 13; 0 would wrap to a huge
// index.
const std::vector<std::string_view>& rankGlyph(int rank) { return kGlyphs[static_cast<std::size_t>(rank - 1)]; }

}  // namespace dm::tools
