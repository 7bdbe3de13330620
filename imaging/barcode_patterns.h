// Symbol character patterns of the one-dimensional symbologies, laid out as
// the published standards print them so that each row can be checked by eye:
//  - module strings ("0001101": '1' bar module, '0' space module),
//  - element widths in modules ("212222", bar first),
//  - narrow/wide elements ("NWNNWNWNN", bar first).
#pragma once

#include <array>
#include <string_view>

namespace rw::patterns {

// ---- EAN/UPC (ISO/IEC 15420) -------------------------------------------
// Number sets A (odd parity), B (even parity) and C (right half), digit 0-9.
inline constexpr std::array<std::string_view, 10> kEanSetA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011"};
inline constexpr std::array<std::string_view, 10> kEanSetB = {
    "0100111", "0110011", "0011011", "0100001", "0011101",
    "0111001", "0000101", "0010001", "0001001", "0010111"};
inline constexpr std::array<std::string_view, 10> kEanSetC = {
    "1110010", "1100110", "1101100", "1000010", "1011100",
    "1001110", "1010000", "1000100", "1001000", "1110100"};

inline constexpr std::string_view kEanNormalGuard = "101";
inline constexpr std::string_view kEanCentreGuard = "01010";
inline constexpr std::string_view kUpcESpecialGuard = "010101";
inline constexpr std::string_view kAddOnGuard = "1011";
inline constexpr std::string_view kAddOnDelineator = "01";
// Space between a main symbol and its add-on, in modules.
inline constexpr int kAddOnGap = 10;

// EAN-13: number sets of the left-half digits 2-7, chosen by the leading digit.
inline constexpr std::array<std::string_view, 10> kEan13LeadingDigitSets = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E, number system 0: sets of the six digits, chosen by the check digit.
inline constexpr std::array<std::string_view, 10> kUpcESets = {
    "BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
    "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// Two-digit add-on: sets chosen by the add-on's value modulo 4.
inline constexpr std::array<std::string_view, 4> kAddOn2Sets = {"AA", "AB", "BA", "BB"};
// Five-digit add-on: sets chosen by its check value.
inline constexpr std::array<std::string_view, 10> kAddOn5Sets = {
    "BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
    "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

// ---- Code 39 (ISO/IEC 16388) -------------------------------------------
// Characters in value order 0-42; '*' is the start/stop character.
inline constexpr std::string_view kCode39Charset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
inline constexpr std::array<std::string_view, 43> kCode39 = {
    "NNNWWNWNN", "WNNWNNNNW", "NNWWNNNNW", "WNWWNNNNN", "NNNWWNNNW",  // 0-4
    "WNNWWNNNN", "NNWWWNNNN", "NNNWNNWNW", "WNNWNNWNN", "NNWWNNWNN",  // 5-9
    "WNNNNWNNW", "NNWNNWNNW", "WNWNNWNNN", "NNNNWWNNW", "WNNNWWNNN",  // A-E
    "NNWNWWNNN", "NNNNNWWNW", "WNNNNWWNN", "NNWNNWWNN", "NNNNWWWNN",  // F-J
    "WNNNNNNWW", "NNWNNNNWW", "WNWNNNNWN", "NNNNWNNWW", "WNNNWNNWN",  // K-O
    "NNWNWNNWN", "NNNNNNWWW", "WNNNNNWWN", "NNWNNNWWN", "NNNNWNWWN",  // P-T
    "WWNNNNNNW", "NWWNNNNNW", "WWWNNNNNN", "NWNNWNNNW", "WWNNWNNNN",  // U-Y
    "NWWNWNNNN", "NWNNNNWNW", "WWNNNNWNN", "NWWNNNWNN", "NWNWNWNNN",  // Z - . space $
    "NWNWNNNWN", "NWNNNWNWN", "NNNWNWNWN"};                           // / + %
inline constexpr std::string_view kCode39StartStop = "NWNNWNWNN";

// Full ASCII: the character pair that stands for each 7-bit code 0-127.
inline constexpr std::array<std::string_view, 128> kCode39FullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",  // 00-0F
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",  // 10-1F
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",  // 20-2F
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",  // 30-3F
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",   // 40-4F
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",  // 50-5F
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",  // 60-6F
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"}; // 70-7F

// ---- Interleaved 2 of 5 (ISO/IEC 16390) ---------------------------------
inline constexpr std::array<std::string_view, 10> kItf = {
    "NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
    "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
inline constexpr std::string_view kItfStart = "NNNN";  // bar, space, bar, space
inline constexpr std::string_view kItfStop = "WNN";    // bar, space, bar

// ---- Codabar (ANSI/AIM BC3) --------------------------------------------
inline constexpr std::string_view kCodabarCharset = "0123456789-$:/.+ABCD";
inline constexpr std::array<std::string_view, 20> kCodabar = {
    "NNNNNWW", "NNNNWWN", "NNNWNNW", "WWNNNNN", "NNWNNWN",  // 0-4
    "WNNNNWN", "NWNNNNW", "NWNNWNN", "NWWNNNN", "WNNWNNN",  // 5-9
    "NNNWWNN", "NNWWNNN", "WNNNWNW", "WNWNNNW", "WNWNWNN",  // - $ : / .
    "NNWNWNW", "NNWWNWN", "NWNWNNW", "NNNWNWW", "NNNWWWN"}; // + A B C D

// ---- Code 93 (ANSI/AIM BC5) --------------------------------------------
// Values 0-42 are the characters of kCode93Charset; 43-46 are the shift
// characters ($) (%) (/) (+).
inline constexpr std::string_view kCode93Charset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
inline constexpr int kCode93ShiftDollar = 43, kCode93ShiftPercent = 44, kCode93ShiftSlash = 45,
                     kCode93ShiftPlus = 46;
inline constexpr std::array<std::string_view, 47> kCode93 = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",  // 0-9
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",  // A-J
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",  // K-T
    "221121", "222111", "112122", "112221", "122121", "123111",                                          // U-Z
    "121131", "311112", "311211", "321111", "112131", "113121", "211131",                                // - . space $ / + %
    "121221", "312111", "311121", "122211"};                                                             // ($) (%) (/) (+)
inline constexpr std::string_view kCode93StartStop = "111141";
inline constexpr std::string_view kCode93Termination = "1";  // a single bar module
// Full ASCII: shift and character for each 7-bit code 0-127 ('$' '%' '/' '+'
// in the first position of a pair stand for the shift characters).
inline constexpr std::array<std::string_view, 128> kCode93FullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",  // 00-0F
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",  // 10-1F
    " ",  "/A", "/B", "/C", "$",  "%",  "/F", "/G", "/H", "/I", "/J", "+",  "/L", "-",  ".",  "/",   // 20-2F
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",  // 30-3F
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",   // 40-4F
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",  // 50-5F
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",  // 60-6F
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"}; // 70-7F

// ---- Code 128 (ISO/IEC 15417) ------------------------------------------
inline constexpr std::array<std::string_view, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",  //   0-9
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",  //  10-19
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",  //  20-29
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",  //  30-39
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",  //  40-49
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",  //  50-59
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",  //  60-69
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  //  70-79
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",  //  80-89
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",  //  90-99
    "114131", "311141", "411131", "211412", "211214", "211232"};                                        // 100-105
inline constexpr std::string_view kCode128Stop = "2331112";
enum Code128Value : int {
  kC128Fnc3 = 96,
  kC128Fnc2 = 97,
  kC128Shift = 98,
  kC128CodeC = 99,
  kC128CodeB = 100,
  kC128CodeA = 101,
  kC128Fnc1 = 102,
  kC128StartA = 103,
  kC128StartB = 104,
  kC128StartC = 105,
};

// ---- Code 11 (USS Code 11) ---------------------------------------------
// Digits 0-9 and '-' (value 10); start and stop share one pattern.
inline constexpr std::array<std::string_view, 11> kCode11 = {
    "NNNNW", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "WNNNN", "NNWNN"};
inline constexpr std::string_view kCode11StartStop = "NNWWN";

// ---- MSI Plessey -------------------------------------------------------
// Each BCD bit is a bar and a space: 1 wide bar narrow space, 0 the reverse.
inline constexpr std::string_view kMsiBitOne = "WN";
inline constexpr std::string_view kMsiBitZero = "NW";

}  // namespace rw::patterns
