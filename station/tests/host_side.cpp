/*
 * Drives the station's board as a host would, using only Station::In and Station::Out at a port
 * base. HostPort moves bytes: it selects a board register by strobing the control port, writes
 * bytes on the data port, reads each byte as two status nibbles, and reaches card registers by
 * writing their index through register 6. Poll turns the attention bit into either a latched
 * header or a completed reset. HostLink adds the link: bodies sealed with a sequence byte and
 * Adler-32, odd-parity headers with a toggle, and in Receive the choice per header to accept, ask
 * for a repeat or reset the link.
 */
#include "host_side.h"

#include <zlib.h>

#include <algorithm>
#include <bit>

namespace station::hostside {
namespace {

// Status bit 7 counts when clear, bits 5, 4 and 3 when set: status 0x38 gives 8|4|2|1 = 0xF, 0xB8
// gives 0x7.
uint8_t NibbleOf(uint8_t status) {
  uint8_t n = 0;
  if ((status & 0x80) == 0) n |= 8;
  if ((status & 0x20) != 0) n |= 4;
  if ((status & 0x10) != 0) n |= 2;
  if ((status & 0x08) != 0) n |= 1;
  return n;
}

bool OddParity(uint8_t header) { return (std::popcount(header) & 1) == 1; }

// Adler-32 covers every byte but the last four, which receive it least significant first; the body
// needs at least four bytes.
void Seal(std::vector<uint8_t>& body, uint8_t sequence) {
  body[0] = sequence;
  const std::size_t covered = body.size() - 4;
  const uLong sum = adler32(adler32(0L, Z_NULL, 0), body.data(), static_cast<uInt>(covered));
  for (std::size_t i = 0; i < 4; ++i) body[covered + i] = static_cast<uint8_t>(sum >> (8 * i));
}

}  // namespace

// Type in bits 3-4, toggle in bit 5, body flag in bit 6, and bit 7 set only to make the set bits
// odd: type 2, no body, toggle 1 gives 0x30, two bits, so 0xB0.
uint8_t HostHeader(int type, bool hasBody, int toggle) {
  auto header = static_cast<uint8_t>(((type & 3) << 3) | (hasBody ? 0x40 : 0) | ((toggle & 1) << 5));
  if (!OddParity(header)) header |= 0x80;
  return header;
}

// Sequence, two code characters, data, four checksum bytes, so an empty command is 7 bytes, the
// shortest length accepted; code needs two characters.
std::vector<uint8_t> HostBody(uint8_t sequence, std::string_view code, std::span<const uint8_t> data) {
  std::vector<uint8_t> body(3 + data.size() + 4);
  body[1] = static_cast<uint8_t>(code[0]);
  body[2] = static_cast<uint8_t>(code[1]);
  std::copy(data.begin(), data.end(), body.begin() + 3);
  Seal(body, sequence);
  return body;
}

std::vector<uint8_t> TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

void HostPort::SelectRegister(uint8_t reg) {
  // The cache skips repeated selections; Init sets it to 7 so its first selection of 0 is always
  // written.
  if (reg == selected_) return;
  station_.Out(base_, reg);
  station_.Out(base_ + 2, 0x04);
  station_.Out(base_ + 2, 0x0C);
  selected_ = reg;
}

uint8_t HostPort::ReadByte() {
  station_.Out(base_ + 2, 0x0D);
  station_.Out(base_ + 2, 0x0C);
  const uint8_t high = station_.In(base_ + 1);
  station_.Out(base_ + 2, 0x08);
  station_.Out(base_ + 2, 0x0C);
  const uint8_t low = station_.In(base_ + 1);
  return static_cast<uint8_t>((NibbleOf(high) << 4) | NibbleOf(low));
}

void HostPort::WriteByte(uint8_t value) {
  station_.Out(base_, value);
  for (const uint8_t control : {uint8_t{0x0D}, uint8_t{0x0C}, uint8_t{0x0E}, uint8_t{0x0C}}) station_.Out(base_ + 2, control);
}

// Register 6 takes the index, register 5 gives the value.
uint8_t HostPort::ReadCardRegister(uint8_t reg) {
  SelectRegister(6);
  WriteByte(reg);
  SelectRegister(5);
  return ReadByte();
}

void HostPort::WriteCardRegister(uint8_t reg, uint8_t value) {
  SelectRegister(6);
  WriteByte(reg);
  WriteByte(value);
}

// Continues whether or not attention came within the 1024 status reads.
void HostPort::ResetFifo() {
  ReadCardRegister(0);
  WriteCardRegister(1, 0x80);
  WriteCardRegister(1, 0x80);
  for (int i = 0; i < 1024; ++i) {
    if ((Status() & 0x40) != 0) break;
  }
}

// Handles one event per call; a latched header (card status 0x04) wins over a completed reset
// (0x80), which is acknowledged through card register 2 before the link state is cleared.
void HostPort::Poll() {
  if ((Status() & 0x40) == 0) return;
  const uint8_t status = ReadCardRegister(0);
  if ((status & 0x04) != 0) {
    pendingHeader = ReadCardRegister(6);
  } else if ((status & 0x80) != 0) {
    WriteCardRegister(2, 4);
    OnBoardReset();
    ready = true;
  }
}

void HostPort::WriteBlock(std::span<const uint8_t> bytes, std::optional<uint16_t> lengthOverride) {
  // lengthOverride lets tests announce a length the bytes do not match, even for no bytes.
  if (bytes.empty() && !lengthOverride) return;
  const auto length = lengthOverride.value_or(static_cast<uint16_t>(bytes.size()));
  SelectRegister(2);
  WriteByte(static_cast<uint8_t>(length & 0xFF));
  WriteByte(static_cast<uint8_t>(length >> 8));
  // At most 510 bytes follow the length, and shorter blocks are padded with 0xFE to 16: a 7-byte
  // body goes out as 2 + 7 + 9 bytes.
  const std::size_t sent = std::min<std::size_t>(bytes.size(), 510);
  for (std::size_t i = 0; i < sent; ++i) WriteByte(bytes[i]);
  for (std::size_t i = sent; i < 16; ++i) WriteByte(0xFE);
}

uint16_t HostPort::ReadLength() {
  SelectRegister(1);
  const uint8_t low = ReadByte();
  const uint8_t high = ReadByte();
  return static_cast<uint16_t>(low | (high << 8));
}

std::vector<uint8_t> HostPort::ReadBlock(std::size_t n) {
  SelectRegister(1);
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < n; ++i) bytes.push_back(ReadByte());
  // Reads off the padding so nothing of this block stays in the FIFO.
  for (std::size_t i = n; i < 16; ++i) ReadByte();
  return bytes;
}

void HostPort::FlushReceive() {
  SelectRegister(1);
  for (int i = 0; i < 512; ++i) ReadByte();
}

void HostPort::WriteDivider(uint16_t word) {
  const std::initializer_list<std::pair<int, int>> steps{
      {2, 0x08}, {0, 0x08}, {2, 0x00}, {2, 0x08}, {0, word & 0xFF}, {2, 0x09}, {2, 0x08},
      {0, 0x00}, {2, 0x00}, {2, 0x08}, {0, 0x10}, {2, 0x00}, {2, 0x08}, {0, word >> 8},
      {2, 0x09}, {2, 0x08}, {0, 0x00}, {2, 0x00}, {2, 0x08}};
  for (const auto& [offset, value] : steps) station_.Out(base_ + offset, static_cast<uint8_t>(value));
}

int HostPort::Init() {
  selected_ = 7;
  SelectRegister(0);
  WriteCardRegister(3, 0xAA);
  ReadCardRegister(3);
  // ready comes only from a reset seen in the single Poll below, so start-up returns 2 unless the
  // reset finished within ResetFifo's wait.
  ready = false;
  ResetFifo();
  Poll();
  if (!ready) return 2;
  // Every value 0..31 written to card registers 3 and 5 must read back.
  for (const uint8_t reg : {uint8_t{3}, uint8_t{5}}) {
    for (uint8_t v = 0; v < 32; ++v) {
      WriteCardRegister(reg, v);
      if (ReadCardRegister(reg) != v) return 3;
    }
  }
  return 0;
}

HostReply HostLink::Transact(std::string_view code, std::span<const uint8_t> data, int64_t timeoutUs) {
  // Sequence 0 is a placeholder; Transmit reseals with txSequence.
  lastBody_ = HostBody(0, code, data);
  lastType_ = 0;
  repeatCount = 0;
  Transmit();
  HostReply reply;
  const int64_t deadline = station_.Clock().NowUs() + timeoutUs;
  // Receive may answer a bad frame with a repeat request or a link reset, so one Transact can span
  // several frames; it ends at the first data, error or acknowledge, or at the deadline with
  // kNothing.
  while (reply.kind == kNothing && station_.Clock().NowUs() < deadline) {
    Poll();
    reply.kind = Receive(reply);
  }
  return reply;
}

HostReply HostLink::Transact(std::string_view code, std::string_view text, int64_t timeoutUs) {
  const std::vector<uint8_t> data = TextBytes(text);
  return Transact(code, std::span<const uint8_t>(data), timeoutUs);
}

void HostLink::SendFrame(uint8_t header, std::span<const uint8_t> body) {
  WriteBlock(body);
  WriteCardRegister(4, header);
}

std::optional<SeenFrame> HostLink::NextFrame(int64_t timeoutUs) {
  const int64_t deadline = station_.Clock().NowUs() + timeoutUs;
  while (!pendingHeader && station_.Clock().NowUs() < deadline) Poll();
  if (!pendingHeader) return std::nullopt;
  SeenFrame frame{*pendingHeader, {}};
  pendingHeader.reset();
  if ((frame.header & 0x40) != 0) {
    const uint16_t length = ReadLength();
    // Otherwise any body stays in the receive FIFO; no sequence or toggle changes.
    if (length >= 7 && length <= 510) frame.body = ReadBlock(length);
  }
  return frame;
}

void HostLink::Transmit() {
  const bool hasBody = !lastBody_.empty();
  lastHeader_ = HostHeader(lastType_, hasBody, txToggle);
  if (hasBody) {
    // Each sending, repeats included, reseals with the current txSequence and advances it, and
    // flips txToggle after the header.
    Seal(lastBody_, txSequence);
    WriteBlock(lastBody_);
    ++txSequence;
  }
  WriteCardRegister(4, lastHeader_);
  txToggle ^= 1;
}

void HostLink::SendControl(int type) {
  // lastType_ changes too, so a later RepeatLast repeats this control frame, not the command.
  lastBody_.clear();
  lastType_ = type;
  repeatCount = 0;
  Transmit();
}

void HostLink::RepeatLast() {
  // Repeat requests beyond three per new frame are ignored.
  if (repeatCount >= 3) return;
  Transmit();
  ++repeatCount;
}

void HostLink::OnBoardReset() {
  ClearCounters();
  repeatCount = 0;
}

void HostLink::ClearCounters() { rxSequence = rxToggle = txSequence = txToggle = 0; }

int HostLink::Receive(HostReply& reply) {
  if (!pendingHeader) return kNothing;
  const uint8_t header = *pendingHeader;
  pendingHeader.reset();
  int kind = kNothing;
  bool noToggle = false;
  if (!OddParity(header)) {
    SendControl(2);
  } else {
    BodyResult result = BodyResult::Accepted;
    switch ((header >> 3) & 3) {
      case 0:
        result = ReadReplyBody(header, reply);
        if (result == BodyResult::Accepted) kind = kData;
        break;
      case 1:
        reply.data.clear();
        kind = kAck;
        break;
      case 2:
        if ((header & 0x40) != 0) {
          result = ReadReplyBody(header, reply);
          if (result == BodyResult::Accepted) kind = kError;
        } else {
          // A bodiless type 2 is the controller's repeat request.
          RepeatLast();
        }
        break;
      default:
        ClearCounters();
        noToggle = true;
        RepeatLast();
        break;
    }
    // A bad checksum asks for a repeat; a bad length, sequence or toggle flushes the FIFO, sends a
    // link reset and restarts all counters.
    if (result == BodyResult::BadChecksum) {
      SendControl(2);
    } else if (result != BodyResult::Accepted) {
      FlushReceive();
      SendControl(3);
      ClearCounters();
      noToggle = true;
    }
  }
  if (!noToggle) rxToggle ^= 1;
  return kind;
}

HostLink::BodyResult HostLink::ReadReplyBody(uint8_t header, HostReply& reply) {
  BodyResult result = BodyResult::Accepted;
  const uint16_t length = ReadLength();
  // A bad length reads no body, leaving it for the caller's flush.
  if (length < 7 || length > 510) {
    result = BodyResult::BadLength;
  } else {
    const std::vector<uint8_t> body = ReadBlock(length);
    std::vector<uint8_t> check(body);
    // Resealing a copy with its own sequence byte and comparing checks the checksum.
    Seal(check, body[0]);
    if (check != body) {
      result = BodyResult::BadChecksum;
    } else {
      reply.code = std::string{static_cast<char>(body[1]), static_cast<char>(body[2])};
      if (body[0] != rxSequence) {
        result = BodyResult::BadSequence;
      } else if (((header >> 5) & 1) != rxToggle) {
        result = BodyResult::BadToggle;
      } else {
        reply.data.assign(body.begin() + 3, body.end() - 4);
      }
    }
  }
  // Advances after every read attempt, accepted or not, wrapping at 256.
  ++rxSequence;
  return result;
}

}  // namespace station::hostside
