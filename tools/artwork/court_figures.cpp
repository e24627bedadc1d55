/*
 * Holds four figures as rows of ink characters and hands one of them out by reference. The rows
 * have the form that Sprite::paint reads with inkOf as its key: the place in the string is the
 * column, the place in the list is the row, and '.' leaves the pixel below as it was. A character
 * added or dropped inside a string therefore moves the rest of that row sideways, and a string
 * added or dropped moves everything under it up or down. The tables are filled during start-up and
 * never changed afterwards.
 */
#include "tools/artwork/court_figures.h"

namespace dm::tools {
namespace {

// Upper halves, 43 x 38; the lower half of a card is the same half turned round.
// Key in palette.h.
const std::vector<std::string_view> kJack = {
    "..........KKKKKKKKKKKKKKK..........K.......", ".........KRRRRRRRRRRRRRRRK........KlK......",
    "........KRRRRRRRRRRRRRRRRRK......KlllK.....", ".......KRRRRRRRRRRRRRRRRRRRK....KlllllK....",
    ".......KYYYYYYYYYYYYYYYYYYYK.....KlllK.....", ".......KKKKKKKKKKKKKKKKKKKKK......KlK......",
    "........KyyySSSSSSSSSSSyyyK......KYYYK.....", "........KyySSSSSSSSSSSSSyyK.......KyK......",
    "........KySSSKKSSSSSKKSSSyK.......KyK......", "........KySSSWKSSSSSKWSSSyK.......KyK......",
    "........KySSSSSSSSSSSSSSSyK.......KyK......", "........KySSSSSSSKSSSSSSSyK.......KyK......",
    "........KyySSSSSSKKSSSSSyyK.......KyK......", "........KyySSSSSSSSSSSSSyyK.......KyK......",
    ".........KySSSSSrrrSSSSSyK........KyK......", "..........KSSSSSSSSSSSSSK.........KyK......",
    "...........KKSSSSSSSSSKK..........KyK......", ".............KKSSSSSKK............KyK......",
    "......KKKKKKKKKKWWWKKKKKKKKKKKK...KyK......", ".....KGGGGGGGGGKWWWKGGGGGGGGGGGK.KSSK......",
    ".....KGGGGGGGGGGKWKGGGGGGGGGGGGKKSSSSK.....", ".....KGGYGGGGGGGGKGGGGGGGGGGYGGKSSSSSSK....",
    ".....KGYYYGGGGGGGYGGGGGGGGGYYYGKSSSSSSK....", ".....KGGYGGGGGGGGYGGGGGGGGGGYGGGKSSSSK.....",
    ".....KGGGGGGGGGGGYGGGGGGGGGGGGGGGKyKK......", ".....KKKKKKKKKKKKYKKKKKKKKKKKKKKKKyK.......",
    ".....KYYYYYYYYYYYYYYYYYYYYYYYYYYYKyK.......", ".....KRRRRRRRRRRRRRRRRRRRRRRRRRRRKyK.......",
    ".....KRRRRRRRRRRRRRRRRRRRRRRRRRRRKyK.......", ".....KRRRBBBRRRRRRRRRRRRRRRBBBRRRKyK.......",
    ".....KRRBBBBBRRRRRRRRRRRRRBBBBBRRKyK.......", ".....KRRRBBBRRRRRRRRRRRRRRRBBBRRRKyK.......",
    ".....KRRRRRRRRRRRRRRRRRRRRRRRRRRRKyK.......", ".....KYYYYYYYYYYYYYYYYYYYYYYYYYYYKyK.......",
    ".....KBBBBBBBBBBBBBBBBBBBBBBBBBBBKyK.......", ".....KBYBBBYBBBYBBBYBBBYBBBYBBBYBKyK.......",
    ".....KBBBBBBBBBBBBBBBBBBBBBBBBBBBKyK.......", ".....KKKKKKKKKKKKKKKKKKKKKKKKKKKKKyK.......",
};

// The head is centred on column 19, not on the middle column 21, which leaves room for the flower
// at the right: the crown's points stand at 15, 19 and 23. Turning the half round takes column x
// to 42 - x and row y to 37 - y, so the green stem at column 36 in row 8 lands at column 6 in row
// 29. The gold lines on the robe move out one column per row on each side, from columns 18 and 20
// in row 25 to 11 and 27 in row 32; an edit to one row has to keep that step.
const std::vector<std::string_view> kQueen = {
    "...............K...K...K...................", "..............KYK.KRK.KYK..................",
    ".............KYYYKYYYKYYYK.........KRRK....", "............KKKKKKKKKKKKKKK.......KRRRRK...",
    "...........KYYYYYYYYYYYYYYYK.....KRRPRRK...", "..........KYYYyyyyyyyyyyYYYYK....KRPPRRK...",
    "..........KYYySSSSSSSSSSSyYYK.....KRRRK....", ".........KYYySSSSSSSSSSSSSyYYK.....KGK.....",
    ".........KYYySSKKSSSSSKKSSyYYK.....KGK.....", ".........KYYySSWKSSSSSKWSSyYYK....KGGK.....",
    ".........KYYySSSSSSSSSSSSSyYYK...KGGGK.....", ".........KYYySSSSSSKSSSSSSyYYK....KGK......",
    ".........KYYYySSSSSKSSSSSyYYYK.....KGK.....", ".........KYYYySSSSSSSSSSSyYYYK.....KGK.....",
    "........KYYYYYySSSrrrSSSyYYYYYK....KGK.....", "........KYYYYYYySSSSSSSyYYYYYYK....KGK.....",
    "........KYYYYYYYKSSSSSKYYYYYYYK....KGK.....", ".......KYYYYYYYYKSSSSSKYYYYYYYYK...KGK.....",
    ".......KYYYYYYKKKKSSSKKKKYYYYYYK..KGGK.....", "......KKKKKKKKBBBBKSKBBBBKKKKKKKKKKGK......",
    ".....KBBBBBBBBBBBBKYKBBBBBBBBBBBBKSKK......", ".....KBBBBBBBBBBBBBKBBBBBBBBBBBBKSSSSK.....",
    ".....KBBBWBBBBBBBBYRYBBBBBBBBBBKSSSSSSK....", ".....KBBBWWBBBBBBBBYBBBBBBBBBBBKSSSSSSK....",
    ".....KBBBBBBBBBBBBBBBBBBBBBBBBBBKSSSSK.....", ".....KRRRRRRRRRRRRYYYRRRRRRRRRRRRKKKK......",
    ".....KRRRRRRRRRRRYRRRYRRRRRRRRRRRRRRK......", ".....KRRYRRRRRRRYRRRRRYRRRRRRRRYRRRRK......",
    ".....KRYYYRRRRRYRRRRRRRYRRRRRRYYYRRRK......", ".....KRRYRRRRRYRRRRRRRRRYRRRRRRYRRRRK......",
    ".....KRRRRRRRYRRRRWRRRRRRYRRRRRRRRRRK......", ".....KRRRRRRYRRRRWWWRRRRRRYRRRRRRRRRK......",
    ".....KRRRRRYRRRRRRWRRRRRRRRYRRRRRRRRK......", ".....KYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYK......",
    ".....KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK......", ".....KWBWWWBWWWBWWWBWWWBWWWBWWWBWWWWK......",
    ".....KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK......", ".....KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK......",
};

// The beard is drawn straight over the white collar and narrows as it falls, with 12, 10 and then
// 6 ochre pixels in rows 18 to 20. Below it the red mantle opens over the blue robe by one column
// per row: its gold edge on the left runs from column 14 in row 22 to column 5 in row 31, with the
// black line one column further in. Gold, black and the blue pattern move together, so shifting
// one row alone puts a notch in the edge.
const std::vector<std::string_view> kKing = {
    "...........K...K...K...K...K.......KlK.....", "..........KYK.KYK.KYK.KYK.KYK......KlK.....",
    "..........KYYKYYYKYYYKYYYKYYK......KlK.....", "..........KYYYYYYYYYYYYYYYYYK......KlK.....",
    "..........KYRYYYBYYYRYYYBYYRK......KlK.....", "..........KYYYYYYYYYYYYYYYYYK......KlK.....",
    "..........KKKKKKKKKKKKKKKKKKK......KlK.....", "..........KyyySSSSSSSSSSSyyyK......KlK.....",
    "..........KyySSSSSSSSSSSSSyyK......KlK.....", "..........KySSKKKSSSSSKKKSSyK......KlK.....",
    "..........KySSSWKSSSSSKWSSSyK......KlK.....", "..........KySSSSSSSKSSSSSSSyK......KlK.....",
    "..........KyySSSSSSKSSSSSSyyK......KlK.....", "..........KyyySSSSKKSSSSSyyyK......KlK.....",
    "..........KyyyyySSSSSSSyyyyyK......KlK.....", "..........KyyyyyyrrrrryyyyyyK......KlK.....",
    "...........KyyyyyyyyyyyyyyyyK......KlK.....", "............KyyyyyyyyyyyyyyK.......KlK.....",
    "......KKKKKKKKyyyyyyyyyyyyKKKKKKKK.KlK.....", ".....KWWKWWWWKKyyyyyyyyyyKKWWWWKWWKKlK.....",
    "....KWWWWWKWWWWKKyyyyyyKKWWWKWWWWWKlK.....",  "....KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKlK.....",
    "....KRRRRRRRRRYKBBBBBBBBBKYRRRRRRRKlKK....",  "....KRRRRRRRRYKBBYBBBYBBBBKYRRRRRRKlKSK...",
    "....KRRRRRRRYKBBBBBBBBBYBBBKYRRRRKSSSSSK..",  "....KRRRRRRYKBBYBBBYBBBBBBBBKYRRKSSSSSSK..",
    "....KRRRRRYKBBBBBBBBBYBBBYBBBKYRKSSSSSSK..",  "....KRRRRYKBBYBBBYBBBBBBBBBBBBKYKSSSSSK...",
    "....KRRRYKBBBBBBBBBYBBBYBBBBBBBKKKSSSK....",  "....KRRYKBBYBBBYBBBBBBBBBBBYBBBKKYYYYYYK..",
    "....KRYKBBBBBBBBBYBBBYBBBBBBBBBBKYKlKYK...",  "....KYKBBYBBBYBBBBBBBBBBBYBBBYBBBKKlK.....",
    "....KKYYYYYYYYYYYYYYYYYYYYYYYYYYYYKlK.....",  "....KRRRRRRRRRRRRRRRRRRRRRRRRRRRRRKlK.....",
    "....KRRYRRRYRRRYRRRYRRRYRRRYRRRYRRKlK.....",  "....KRRRRRRRRRRRRRRRRRRRRRRRRRRRRRKlK.....",
    "....KYYYYYYYYYYYYYYYYYYYYYYYYYYYYYKlK.....",  "....KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKlK.....",
};

// The face is painted with 'W' and not left as '.', so it covers whatever lies under it, while '.'
// lets that show through. On a white card the two look the same, and only the black outline parts
// the face from the background; a gap in that outline would let them run together. The left horn
// is red and the right one blue, so this half can't be made by mirroring one side.
const std::vector<std::string_view> kJester = {
    ".....KK...............................KK...", "....KYYK.............................KYYK..",
    "....KYYK.............................KYYK..", ".....KRK.............KK.............KBK....",
    "......KRK...........KYYK...........KBBK....", "......KRRK..........KYYK..........KBBBK....",
    ".......KRRK..........KBK.........KBBBK.....", ".......KRRRK........KBBBK.......KBBBBK.....",
    "........KRRRK.......KBBBK......KBBBBK......", "........KRRRRK.....KBBBBBK....KBBBBBK......",
    ".........KRRRRK....KBBBBBK...KBBBBBK.......", ".........KRRRRRK..KBBBBBBBK.KBBBBBBK.......",
    "..........KRRRRRKKBBBBBBBBBKBBBBBBK........", "..........KRRRRRRKBBBBBBBBBKRRRRRRK........",
    "..........KKKKKKKKKKKKKKKKKKKKKKKKK........", "..........KYYYYYYYYYYYYYYYYYYYYYYYK........",
    "..........KKKKKKKKKKKKKKKKKKKKKKKKK........", "...........KWWWWWWWWWWWWWWWWWWWWWK.........",
    "...........KWWWKKKWWWWWWWWKKKWWWWK.........", "...........KWWKBBKWWWWWWWWKBBKWWWK.........",
    "...........KWWWKKKWWWWWWWWKKKWWWWK.........", "...........KWPWWWWWWWKWWWWWWWWWPWK.........",
    "...........KPPWWWWWWWRWWWWWWWWPPWK.........", "...........KWPWWWWWWWWWWWWWWWWWPWK.........",
    "...........KWWWRWWWWWWWWWWWWWRWWWK.........", "............KWWWRRRRRRRRRRRRRWWWK..........",
    ".............KWWWWRRRRRRRRRWWWWK...........", "..............KKWWWWWWWWWWWWWKK............",
    ".......KK.......KKKKKKKKKKKKK.......KK.....", "......KYYK...KKKRRRKBBBKRRRKBBBKK..KYYK....",
    "......KYYK.KKRRRRKBBBBBKRRRRKBBBBKKKYYK....", ".......KKKKRRRRKBBBBBBBBBKRRRRKBBBBBKK.....",
    "..........KRRRRKBBBBBBBBBKRRRRKBBBBK.......", "..........KRRRRRKBBBBBBBKRRRRRRKBBBK.......",
    "..........KRRRRRRKBBBBBKRRRRRRRRKBBK.......", "..........KKKKKKKKKKKKKKKKKKKKKKKKKKK......",
    "..........KYYYYYYYYYYYYYYYYYYYYYYYYYK......", "..........KKKKKKKKKKKKKKKKKKKKKKKKKKK......",
};

}  // namespace

// Returns a reference to the stored table, so nothing is copied and the rows stay valid as long as
// the program runs. The tables are vectors built during static initialisation, so a static object
// in another source file must not call this from its own initialiser: the table might still be
// empty then. The switch has no default, which lets a compiler that checks enum switches point out
// a new Court value without a case.
const std::vector<std::string_view>& courtHalf(Court court) {
  switch (court) {
    case Court::Jack: return kJack;
    case Court::Queen: return kQueen;
    case Court::King: return kKing;
    case Court::Jester: return kJester;
  }
  // Reached only with a value outside the four enumerators, such as one cast from a number; the
  // function must still return a table, and such a value gets the king.
  return kKing;
}

}  // namespace dm::tools
