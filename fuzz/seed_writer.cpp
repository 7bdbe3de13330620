// Writes the fuzz targets' seeds that our own encoders make: command
// streams from the exported receipt, page and label functions, JBIG data
// from the JBIG encoder, maintenance, status, discovery and configuration
// packets from the codecs, Airkiss length runs, and the texts of USB names,
// the USB path cache and addresses as the library writes them. Each seed is laid out
// as its target reads its input (a leading chunk-size byte and the like).
// The same library gives the same bytes, so scripts/make-fuzz-seeds
// regenerates the committed seeds exactly.
//
//   fuzz_seed_writer <folder>      writes <folder>/<target>/<name>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/config_codec.h"
#include "codec/discovery_codec.h"
#include "codec/packet_codec.h"
#include "codec/status_codec.h"
#include "netprov/airkiss_lengths.h"
#include "port/usb_printer.h"
#include "sdk/usb_path_cache_text.h"
#include "rollwise.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once by main before any writer runs; every seed file is placed under it as
// <root>/<target>/<name>.
std::filesystem::path g_root;

// The target folder and its parents are created as needed, so a fresh root works, and ofstream's
// default truncation replaces a seed of the same name, which keeps regenerated seeds byte for byte
// identical.
void Write(const std::string &target, const std::string &name, const Bytes &bytes) {
  const auto folder = g_root / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// No terminating NUL is added: the targets take the input length from the file size and add their
// own terminator where they need one.
Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }

// Concatenates in the given order, e.g. Join({{0x83}, stream}) yields 0x83 followed by the whole
// stream, which is how selector bytes are put in front of a seed.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What the exported functions send, recorded in a memory buffer.
template <class Calls>
Bytes Recorded(Calls calls) {
  // The 1 MiB buffer must be larger than anything the calls send; the bytes are copied out before
  // JX_Port_Close because the data pointer is taken from the handle being closed.
  JX_HANDLE h = JX_Port_OpenMemoryBuffer(1 << 20);
  calls(h);
  const uint8_t *data = JX_Port_GetMemoryBufferDataPointer(h);
  Bytes out(data, data + JX_Port_GetMemoryBufferDataLength(h));
  JX_Port_Close(h);
  return out;
}

// A 48 x 24 picture of grey steps and a diagonal, as 8-bit grey pixels.
Bytes GreyPicture(int width, int height) {
  // One byte per pixel, row-major, so the stride equals the width. For width 48, x = 24 gives 24 *
  // 255 / 48 = 127; pixels with x == y are set to 0, giving 24 diagonal points on a 48 x 24
  // picture.
  Bytes grey(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[size_t(y) * width + x] = x == y ? 0 : uint8_t((x * 255) / width);
  return grey;
}

void CommandStreams() {
  const Bytes grey = GreyPicture(48, 24);
  const Bytes receipt = Recorded([&](JX_HANDLE h) {
    JX_Pos_ResetPrinter(h);
    JX_Pos_SetAlignment(h, ROLLWISE_ALIGN_CENTRE);
    JX_Pos_SetTextBold(h, ROLLWISE_ON);
    JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_2X, ROLLWISE_TEXT_SCALE_2X);
    JX_Pos_PrintText(h, "Receipt\n");
    JX_Pos_SetTextScale(h, ROLLWISE_TEXT_SCALE_1X, ROLLWISE_TEXT_SCALE_1X);
    JX_Pos_SetTextBold(h, ROLLWISE_OFF);
    JX_Pos_SetTextUnderline(h, ROLLWISE_UNDERLINE_ONE_DOT);
    JX_Pos_PrintText(h, "Tea  2.50\n");
    JX_Pos_SetBarcodeReadableTextPosition(h, ROLLWISE_READABLE_TEXT_BELOW);
    JX_Pos_PrintBarcode(h, ROLLWISE_POS_BARCODE_CODE128, "{BABC123");
    JX_Pos_PrintQRCode(h, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, "https://example.com");
    // The same picture is sent three times with different binarization and compression, so the
    // seeds cover uncompressed, run-length and JBIG raster data; 48 is the row stride in bytes for
    // grey pixels.
    JX_Pos_PrintRasterImageFromPixels(h, grey.data(), int(grey.size()), 48, 24, 48, ROLLWISE_PIXEL_FORMAT_GREY,
                                      ROLLWISE_BINARIZE_ORDERED_DITHER, ROLLWISE_COMPRESSION_NONE);
    JX_Pos_PrintRasterImageFromPixels(h, grey.data(), int(grey.size()), 48, 24, 48, ROLLWISE_PIXEL_FORMAT_GREY,
                                      ROLLWISE_BINARIZE_ERROR_DIFFUSION, ROLLWISE_COMPRESSION_RUN_LENGTH);
    JX_Pos_PrintRasterImageFromPixels(h, grey.data(), int(grey.size()), 48, 24, 48, ROLLWISE_PIXEL_FORMAT_GREY,
                                      ROLLWISE_BINARIZE_MEAN_THRESHOLD, ROLLWISE_COMPRESSION_JBIG);
    JX_Pos_FeedLine(h, 3);
    JX_Pos_FullCutPaper(h);
  });
  const Bytes page = Recorded([&](JX_HANDLE h) {
    JX_Page_SelectPageModeEx(h, 200, 200, 0, 0, 384, 400);
    JX_Page_DrawText(h, 10, 30, "Page mode");
    JX_Page_DrawBarcode(h, 10, 120, ROLLWISE_POS_BARCODE_EAN13, "590123412345");
    JX_Page_DrawQRCode(h, 200, 40, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_L, "page");
    JX_Page_DrawRect(h, 0, 300, 384, 8, ROLLWISE_COLOUR_BLACK);
    JX_Page_DrawBox(h, 10, 320, 100, 60, 2, ROLLWISE_COLOUR_BLACK);
    JX_Page_PrintPage(h);
    JX_Page_ExitPageMode(h);
  });
  const Bytes label = Recorded([&](JX_HANDLE h) {
    JX_Label_PageBegin(h, 0, 0, 384, 240, ROLLWISE_LABEL_ROTATE_0);
    JX_Label_DrawText(h, 10, 10, 24, ROLLWISE_LABEL_TEXT_BOLD, "Label");
    JX_Label_DrawBarcode(h, 10, 60, ROLLWISE_POS_BARCODE_CODE39, ROLLWISE_READABLE_TEXT_BELOW, 2, 40,
                         ROLLWISE_LABEL_ROTATE_0, "LABEL39");
    JX_Label_DrawQRCode(h, 200, 10, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_H, 4, ROLLWISE_LABEL_ROTATE_0, "label");
    JX_Label_DrawLine(h, 0, 200, 383, 200, 2, ROLLWISE_COLOUR_BLACK);
    JX_Label_DrawImageFromPixels(h, 10, 120, grey.data(), int(grey.size()), 48, 24, 48, ROLLWISE_PIXEL_FORMAT_GREY,
                                 ROLLWISE_BINARIZE_ORDERED_DITHER, ROLLWISE_COMPRESSION_JBIG);
    JX_Label_PagePrint(h, 1);
  });
  // The first byte picks the chunk size: whole (below 80h) or 4 bytes.
  for (const auto &[name, stream] : {std::pair{"receipt", receipt}, {"page", page}, {"label", label}}) {
    for (const char *target : {"fuzz_render", "fuzz_command_framer"}) {
      // fuzz_render reads 0x00 as below 128, so the whole stream is one chunk; fuzz_command_framer
      // uses data[0] % 16 + 1 instead, so the same byte gives chunks of 1 byte there.
      Write(target, std::string(name) + "-whole", Join({{0x00}, stream}));
      // 0x83 is 131: fuzz_render takes 131 - 127 = 4, and fuzz_command_framer takes 131 % 16 + 1 =
      // 4, so both targets get 4-byte chunks.
      Write(target, std::string(name) + "-chunks-of-4", Join({{0x83}, stream}));
    }
  }
}

void JbigData() {
  struct Picture {
    const char *name;
    int width, height;
    uint8_t (*byte)(int x8, int y);
  } pictures[] = {
      {"checkerboard", 64, 32, [](int x8, int y) { return uint8_t(((x8 + y / 8) % 2) ? 0xFF : 0x00); }},
      {"stripes", 24, 40, [](int, int y) { return uint8_t(y % 3 == 0 ? 0xFF : 0x00); }},
      {"ramp", 200, 16, [](int x8, int y) { return uint8_t(x8 * 8 < y * 12 ? 0xFF : 0x81); }},
  };
  for (const Picture &p : pictures) {
    // Rows are padded to whole bytes: 64 gives 8, 24 gives 3 and 200 gives 25 bytes per row; x8
    // indexes bytes, so the checkerboard's squares are 8 pixels wide and change every 8 rows.
    const int perRow = (p.width + 7) / 8;
    Bytes bits(size_t(perRow) * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
      for (int x8 = 0; x8 < perRow; ++x8) bits[size_t(y) * perRow + x8] = p.byte(x8, y);
    // The output room is twice the packed size plus 1024 bytes; a picture the encoder reports as 0
    // or negative is skipped, so only pictures that compressed get a seed.
    Bytes jbig(bits.size() * 2 + 1024);
    const int n = JX_Image_GetCompressToJBIGDataBytes(bits.data(), int(bits.size()), p.width, p.height, perRow,
                                                      ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST,
                                                      ROLLWISE_BINARIZE_ORDERED_DITHER, jbig.data(), int(jbig.size()));
    if (n <= 0) continue;
    jbig.resize(size_t(n));
    Write("fuzz_jbig_decode", p.name, jbig);
  }
}

Bytes Packet(uint16_t cmd, uint32_t para, const Bytes &data = {}) {
  // The payload defaults to empty, in which case its size is passed as 0 along with the command
  // and parameter.
  return rw::BuildPacket(ROLLWISE_PROTO_HEAD, cmd, para, data.data(), uint32_t(data.size()));
}

void MaintenancePackets() {
  const Bytes program(300, 0xA7);
  // The session opens with the raw device query bytes, not framed as a packet, followed by framed
  // requests ending in a program begin, data and finish sequence.
  const Bytes session = Join({
      Bytes(rw::kDeviceQuery, rw::kDeviceQuery + sizeof rw::kDeviceQuery),
      Packet(rw::kCmdCommunicationTest, 0),
      Packet(rw::kCmdQuery, rw::kParaQuerySerialNumber),
      Packet(rw::kCmdQuery, rw::kParaQueryBattery),
      Packet(rw::kCmdReadFlash, 0x100, {0x40, 0x00}),
      Packet(rw::kCmdProgramBeginFinish, rw::kParaProgramBegin),
      Packet(rw::kCmdProgramData, 0, program),
      Packet(rw::kCmdProgramBeginFinish, rw::kParaProgramFinish),
  });
  // The service: two bytes of fault shares and seed, then the requests.
  Write("fuzz_maintenance_service", "session", Join({{0x00, 0x01}, session}));
  // The target reads the first byte as nibbles: 0x31 gives dropShare 1/15 and corruptShare 3/15,
  // with seed 7, whereas the plain session's 0x00, 0x01 has no faults and seed 1.
  Write("fuzz_maintenance_service", "session-with-faults", Join({{0x31, 0x07}, session}));
  // The receiver: one byte of check switches, then replies.
  const Bytes replies = Join({Packet(rw::kCmdCommunicationTest, 0, {'F', 'W', '1', '.', '0'}),
                              Packet(rw::kCmdReadFlash, 0x100, Bytes(64, 0x5A)), Packet(rw::kCmdQuery, 0, {0x55})});
  // The target passes data[0] & 1 and data[0] & 2 to SetChecks, so 0x03 turns both checks on and
  // 0x00 turns both off.
  Write("fuzz_packet_receiver", "replies-checked", Join({{0x03}, replies}));
  Write("fuzz_packet_receiver", "replies-unchecked", Join({{0x00}, replies}));
}

void StatusBytes() {
  // Lead bytes give the chunk lengths: pushed status packets, then
  // real-time status bytes and print data echoes in small pieces.
  const auto ready = rw::MakeStatusPacket(0, 0x12, 0x12, 0x12, 0x12, 0x00);
  const auto paperOut = rw::MakeStatusPacket(0, 0x12, 0x12, 0x72, 0x12, 0x00);
  const auto handshake = rw::MakeStatusPacket(1, 0x34, 0x12, 0x00, 0x00, 0x00);
  // Each lead byte is the length of the chunk that follows, as fuzz_received_handler reads it.
  Bytes stream = {8};
  stream.insert(stream.end(), ready.begin(), ready.end());
  stream.push_back(8);
  stream.insert(stream.end(), paperOut.begin(), paperOut.end());
  stream.push_back(3);
  // The handshake packet is split into a 3-byte chunk and a 5-byte chunk, so the parser has to put
  // a packet together across two separate deliveries.
  stream.insert(stream.end(), handshake.begin(), handshake.begin() + 3);
  stream.push_back(5);
  stream.insert(stream.end(), handshake.begin() + 3, handshake.end());
  // Three single-byte chunks, each preceded by its own length byte of 1.
  for (uint8_t b : {0x12, 0x16, 0x1E}) stream.insert(stream.end(), {1, b});
  // A lead byte of 0xFF carries no data; the target empties the ring at this point, as a reader
  // would.
  stream.push_back(0xFF);
  stream.insert(stream.end(), {4, 'a', 'b', 'c', '\n'});
  Write("fuzz_received_handler", "status", stream);
}

void Datagrams() {
  const rw::MacAddress mac{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  const Bytes confirm = rw::MakeConfirmRequest(mac);
  const Bytes name = rw::MakeNameRequest(mac, "Hall");
  const Bytes address = rw::MakeAddressRequest(mac, true, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 1});
  Write("fuzz_config_datagram", "confirm", confirm);
  Write("fuzz_config_datagram", "name", name);
  Write("fuzz_config_datagram", "address", address);
  for (const auto &[what, request] : {std::pair{"confirm", confirm}, {"name", name}, {"address", address}}) {
    // A reply seed is written only for each request the parser accepts, so these seeds are built
    // the same way the target builds its expected confirmation.
    if (const auto parsed = rw::ParseConfigRequest(request.data(), request.size()))
      Write("fuzz_config_datagram", std::string(what) + "-reply", rw::MakeConfigReply(*parsed));
  }
  // One seed for each of the two reply formats the discovery parser takes.
  Write("fuzz_discovery_reply", "epson", rw::MakeEpsonReply(mac, "Counter 1"));
  Write("fuzz_discovery_reply", "str", rw::MakeStrReply(mac));
}

void AirkissRuns() {
  const struct {
    const char *name, *ssid, *password;
  } networks[] = {{"office", "Office", "secret123"}, {"open", "Cafe", ""}, {"long", "A network name of 32 bytes.....", "p"}};
  for (const auto &n : networks) {
    Bytes out;
    // Each length is written low byte first, matching the target's data[i] | data[i + 1] << 8.
    for (uint16_t length : rw::AirkissLengths(n.ssid, n.password, 0x5C)) out.insert(out.end(), {uint8_t(length), uint8_t(length >> 8)});
    Write("fuzz_airkiss_decoder", n.name, out);
  }
}

void BarcodeTexts() {
  const struct {
    const char *name;
    int symbology;
    const char *text;
  } codes[] = {
      {"upc-a", ROLLWISE_BARCODE_UPC_A, "01234567890"},     {"ean13-addon5", ROLLWISE_BARCODE_EAN13_ADDON5, "59012341234512345"},
      {"code39", ROLLWISE_BARCODE_CODE39, "CODE-39"},       {"itf14", ROLLWISE_BARCODE_ITF14, "1234567890123"},
      {"codabar", ROLLWISE_BARCODE_CODABAR, "A40156B"},     {"code93", ROLLWISE_BARCODE_CODE93, "Code 93"},
      {"code128", ROLLWISE_BARCODE_CODE128, "Hello 12345678"}, {"code128-explicit", ROLLWISE_BARCODE_CODE128_EXPLICIT, ROLLWISE_CODE128_CTRL_START_C "123456"},
      {"code11", ROLLWISE_BARCODE_CODE11, "123-45"},        {"msi-check", ROLLWISE_BARCODE_MSI_CHECK, "80523"},
  };
  // Symbology, unit width and height bytes, then the text.
  for (const auto &c : codes) {
    // The target keeps a first byte below 240 as data[0] % 30, so a symbology value below 30 comes
    // back as itself; unit 2 is read as 2 % 4 = 2 and height 9 as 9 % 16 = 9.
    Bytes seed = {uint8_t(c.symbology), 2, 9};
    // The text is copied without its NUL terminator; the target rebuilds a NUL-terminated text
    // from the remaining bytes.
    seed.insert(seed.end(), c.text, c.text + std::char_traits<char>::length(c.text));
    Write("fuzz_barcode", c.name, seed);
  }
}

void Texts() {
  rw::UsbPrinterInterface printer;
  printer.vendorId = 0x0483;
  printer.productId = 0x5720;
  // Written before interfaceNumber is set, so this name carries the interface number the structure
  // starts with; the next seed, with interface 1, gives the composite form.
  Write("fuzz_usb_names", "single", Text(rw::UsbIdentifierName(printer)));
  printer.interfaceNumber = 1;
  Write("fuzz_usb_names", "composite", Text(rw::UsbIdentifierName(printer)));
  // Two entries for the same vendor and product that differ only in the interface part, each
  // mapped to its own path.
  Write("fuzz_usb_path_cache", "two-printers",
        Text(rw::FormatUsbPathText({{"VID:0x0483,PID:0x5720", "/dev/usb/lp0"},
                                    {"VID:0x0483,PID:0x5720,MI:01", "/dev/usb/lp1"}})));
  const rw::MacAddress mac{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  // The MAC text exactly as MacText prints it, which is the form the target compares against when
  // it prints a parsed address back.
  Write("fuzz_provisioning_texts", "mac", Text(rw::MacText(mac)));
  Write("fuzz_provisioning_texts", "address", Text("127.0.0.1"));
  Write("fuzz_provisioning_texts", "mask", Text("255.255.255.0"));
}

}  // namespace

// Exactly one argument, the root folder; the writers then run in a fixed order, and each one fills
// only its own target folders.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  CommandStreams();
  JbigData();
  MaintenancePackets();
  StatusBytes();
  Datagrams();
  AirkissRuns();
  BarcodeTexts();
  Texts();
  return 0;
}
