/*
 * Pairs card values 1 to 62 with picture names and adds the names of the module's other pictures.
 * The rows stand in value order without gaps, so value v is at index v - 1. Each suit fills 13
 * values from ace to king, in the order spades, hearts, clubs, diamonds; the joker and nine backs
 * follow.
 */
#pragma once
// The names of the 62 card pictures by card value, as the card face control's
// table writes them. The pictures are stored under the upper-case form of each
// name; lookups ignore case.

#include <array>
#include <cstdint>
#include <string_view>

namespace dm {

// The name is a view of a string literal, which lives as long as the program, so rows can be
// copied freely and own nothing.
struct CardPictureRow {
  std::uint8_t value;
  std::string_view name;
};

// A suited card's value is 13 times the suit's place, counted from 0, plus its rank: the 7 of
// clubs is 2 * 13 + 7 = 33. Keep the size equal to the number of rows, as a missing row would
// compile and leave a value of 0 with an empty name.
inline constexpr std::array<CardPictureRow, 62> kCardPictureRows = {{
    {1, "cdAceofSpades"},    {2, "cd2ofSpades"},       {3, "cd3ofSpades"},        {4, "cd4ofSpades"},
    {5, "cd5ofSpades"},      {6, "cd6ofSpades"},       {7, "cd7ofSpades"},        {8, "cd8ofSpades"},
    {9, "cd9ofSpades"},      {10, "cd10ofSpades"},     {11, "cdJackofSpades"},    {12, "cdQueenofSpades"},
    {13, "cdKingofSpades"},  {14, "cdAceofHearts"},    {15, "cd2ofHearts"},       {16, "cd3ofHearts"},
    {17, "cd4ofHearts"},     {18, "cd5ofHearts"},      {19, "cd6ofHearts"},       {20, "cd7ofHearts"},
    {21, "cd8ofHearts"},     {22, "cd9ofHearts"},      {23, "cd10ofHearts"},      {24, "cdJackofHearts"},
    {25, "cdQueenofHearts"}, {26, "cdKingofHearts"},   {27, "cdAceofClubs"},      {28, "cd2ofClubs"},
    {29, "cd3ofClubs"},      {30, "cd4ofClubs"},       {31, "cd5ofClubs"},        {32, "cd6ofClubs"},
    {33, "cd7ofClubs"},      {34, "cd8ofClubs"},       {35, "cd9ofClubs"},        {36, "cd10ofClubs"},
    {37, "cdJackofClubs"},   {38, "cdQueenofClubs"},   {39, "cdKingofClubs"},     {40, "cdAceofDiamonds"},
    {41, "cd2ofDiamonds"},   {42, "cd3ofDiamonds"},    {43, "cd4ofDiamonds"},     {44, "cd5ofDiamonds"},
    {45, "cd6ofDiamonds"},   {46, "cd7ofDiamonds"},    {47, "cd8ofDiamonds"},     {48, "cd9ofDiamonds"},
    {49, "cd10ofDiamonds"},  {50, "cdJackofDiamonds"}, {51, "cdQueenofDiamonds"}, {52, "cdKingofDiamonds"},
    {53, "CdJoker"},         {54, "cdCardBack1"},      {55, "cdCardBack2"},       {56, "cdCardBack3"},
    {57, "cdCardBack4"},     {58, "cdCardBack5"},      {59, "cdCardBack6"},       {60, "cdCardBack7"},
    {61, "cdCardBack8"},     {62, "cdCardBack9"},
}};

// Names of the other pictures the game module carries.
inline constexpr std::string_view kAboutButtonPicture = "BTNABOUT";
// Already upper case, unlike the card names above, so it needs no case change to match a name in
// that form.
inline constexpr std::string_view kSoundButtonPicture = "BTNSOUND";
inline constexpr std::string_view kExitButtonPicture = "BTNEXIT";
inline constexpr std::string_view kWindowIconPicture = "DMICON";
inline constexpr std::string_view kWarningPicture = "MBWARNING";
inline constexpr std::string_view kInformationPicture = "MBINFORMATION";
inline constexpr std::string_view kErrorPicture = "MBERROR";

}  // namespace dm
