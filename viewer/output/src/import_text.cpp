#include "viewer_output/import_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "safeio/input_file.h"

namespace viewer_output {

namespace {

enum class TokenKind { Word, Text, Number, Other, End };

struct Token {
  TokenKind Kind = TokenKind::End;
  std::string_view Raw;  // the token as written (a quoted text without its quotes, doubled quotes kept)
};

std::optional<float> HeightOf(const Token& token);

std::optional<float> HeightFrom(double value) {
  if (value <= -9999999999.9999) return jobfile::kBadZ;
  const auto height = static_cast<float>(value);
  if (!std::isfinite(height)) return std::nullopt;
  return height;
}

// Splits the text into the layout's tokens, one at a time. The text is all
// in memory, or a file read a block at a time into a window that always
// holds the token being read and the few bytes after it that decide where
// it ends: a file of any size costs a block of memory, never a copy.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text), totalBytes_(text.size()), atEnd_(true) {}
  Tokenizer(int fd, std::uint64_t sizeBytes) : fd_(fd), totalBytes_(sizeBytes) {}

  Token Next() {
    for (;;) {
      SkipSpaces();
      const std::size_t start = at_;
      const Token token = Scan();
      if (Decided()) return token;
      at_ = start;
      Refill(start);
    }
  }

  // What the text may still hold, as the file's size says.
  std::uint64_t RemainingBytes() const { return totalBytes_ - std::min<std::uint64_t>(totalBytes_, droppedBytes_ + at_); }
  // The system's reason when the file could not be read to its end.
  int ReadError() const { return readError_; }

  // The next height, as HeightOf(Next()) would give it, without the token:
  // millions of heights are read straight from the text. Only a number with
  // a point not followed by a digit ("5." or "1.e5") reads differently, and
  // takes the token's way.
  std::optional<float> NextHeight() {
    for (;;) {
      SkipSpaces();
      const char* const start = text_.data() + at_;
      const char* const end = text_.data() + text_.size();
      if (start == end || !(IsDigit(*start) || (*start == '-' && start + 1 < end && IsDigit(start[1])))) {
        if (Decided()) return HeightOf(Next());
        Refill(at_);
        continue;
      }
      double value = 0;
      const auto [stop, error] = std::from_chars(start, end, value);
      if (static_cast<std::size_t>(end - stop) < kLookahead && !atEnd_) {
        Refill(at_);
        continue;
      }
      for (const char* c = start; c < stop; ++c) {
        if (*c == '.' && (c + 1 == stop || !IsDigit(c[1]))) return HeightOf(Next());
      }
      at_ += static_cast<std::size_t>(stop - start);
      if (error != std::errc{}) return std::nullopt;
      return HeightFrom(value);
    }
  }

 private:
  // A token is known once this many bytes follow it (a number looks two
  // past its end for a fraction or an exponent).
  static constexpr std::size_t kLookahead = 3;
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  void SkipSpaces() {
    for (;;) {
      while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
      if (at_ < text_.size() || atEnd_) return;
      Refill(at_);
    }
  }

  // Whether the token just scanned ends where it would in the whole text.
  bool Decided() const { return atEnd_ || text_.size() - at_ >= kLookahead; }

  // Drops the window's bytes before `keep` and reads the next block after
  // the rest; the window grows only for a token longer than a block.
  void Refill(std::size_t keep) {
    const std::size_t kept = text_.size() - keep;
    // The window holds the text: it keeps it when it grows.
    if (window_.size() < kept + kBlockBytes) window_.resize(kept + kBlockBytes);
    std::memmove(window_.data(), window_.data() + keep, kept);
    droppedBytes_ += keep;
    at_ -= keep;
    std::size_t filled = kept;
    for (;;) {
      const ssize_t got = ::read(fd_, window_.data() + filled, window_.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) readError_ = errno;
        atEnd_ = true;
      } else {
        filled += static_cast<std::size_t>(got);
      }
      break;
    }
    text_ = std::string_view(window_.data(), filled);
  }

  Token Scan() {
    if (at_ == text_.size()) return {TokenKind::End, {}};
    const std::size_t start = at_;
    const char first = text_[at_];
    if (IsLetter(first)) {
      while (at_ < text_.size() && (IsLetter(text_[at_]) || IsDigit(text_[at_]))) ++at_;
      return {TokenKind::Word, text_.substr(start, at_ - start)};
    }
    if (first == '\'') return QuotedText();
    if (IsDigit(first) || (first == '-' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) return NumberToken();
    ++at_;
    return {TokenKind::Other, text_.substr(start, 1)};
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

  void Digits() {
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
  }

  Token NumberToken() {
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    Digits();
    if (at_ + 1 < text_.size() && text_[at_] == '.' && IsDigit(text_[at_ + 1])) {
      ++at_;
      Digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      std::size_t exponent = at_ + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      if (exponent < text_.size() && IsDigit(text_[exponent])) {
        at_ = exponent;
        Digits();
      }
    }
    return {TokenKind::Number, text_.substr(start, at_ - start)};
  }

  Token QuotedText() {
    const std::size_t start = ++at_;
    while (at_ < text_.size()) {
      if (text_[at_] == '\'') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
          at_ += 2;
          continue;
        }
        const Token token{TokenKind::Text, text_.substr(start, at_ - start)};
        ++at_;
        return token;
      }
      ++at_;
    }
    return {TokenKind::Other, text_.substr(start - 1, 1)};  // never closed
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int fd_ = -1;
  std::string window_;
  std::uint64_t droppedBytes_ = 0;  // read and passed before the window
  std::uint64_t totalBytes_ = 0;
  bool atEnd_ = false;
  int readError_ = 0;
};

std::optional<double> NumberOf(const Token& token) {
  if (token.Kind != TokenKind::Number) return std::nullopt;
  double value = 0;
  const char* end = token.Raw.data() + token.Raw.size();
  const auto [stop, error] = std::from_chars(token.Raw.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<float> LengthOf(const Token& token) {
  const std::optional<double> value = NumberOf(token);
  if (!value || *value < 0.0 || !std::isfinite(static_cast<float>(*value))) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<std::int32_t> CountOf(const Token& token) {
  if (token.Kind != TokenKind::Number) return std::nullopt;
  std::int32_t value = 0;
  const char* end = token.Raw.data() + token.Raw.size();
  const auto [stop, error] = std::from_chars(token.Raw.data(), end, value);
  if (error != std::errc{} || stop != end || value < 1 || value > jobfile::kMaxPointsPerAxis) return std::nullopt;
  return value;
}

// A height in millimetres; the bad-point marker and anything below it
// become the job's bad height.
std::optional<float> HeightOf(const Token& token) {
  const std::optional<double> value = NumberOf(token);
  if (!value) return std::nullopt;
  return HeightFrom(*value);
}

ImportOutcome Refuse(std::string_view keyword) { return {false, {}, ImportTokenMessage(keyword)}; }

bool IsKeyword(const Token& token, std::string_view keyword) {
  return token.Kind == TokenKind::Word && token.Raw == keyword;
}

std::string NameOf(const Token& token) {
  if (token.Kind == TokenKind::Word) return std::string(token.Raw);
  std::string name;
  for (std::size_t i = 0; i < token.Raw.size(); ++i) {
    name += token.Raw[i];
    if (token.Raw[i] == '\'') ++i;  // a doubled quote stands for one
  }
  return name;
}

}  // namespace

std::string ImportTokenMessage(std::string_view keyword) {
  return "Error occurred while converting import file.\r\n\r\n\"" + std::string(keyword) +
         "\" token mismatch or convertion error.";
}

namespace {

ImportOutcome Parse(Tokenizer& tokens, const std::string& fileName, std::chrono::system_clock::time_point now) {
  if (!IsKeyword(tokens.Next(), "Name")) return Refuse("Name");
  const Token name = tokens.Next();
  if (name.Kind != TokenKind::Word && name.Kind != TokenKind::Text) return Refuse("Name");
  // Taken now: the window moves on under the token.
  const std::string nameText = NameOf(name);
  if (!IsKeyword(tokens.Next(), "LengthX")) return Refuse("LengthX");
  const std::optional<float> lengthX = LengthOf(tokens.Next());
  if (!lengthX) return Refuse("LengthX");
  if (!IsKeyword(tokens.Next(), "WidthY")) return Refuse("WidthY");
  const std::optional<float> widthY = LengthOf(tokens.Next());
  if (!widthY) return Refuse("WidthY");
  if (!IsKeyword(tokens.Next(), "PointsX")) return Refuse("PointsX");
  const std::optional<std::int32_t> pointsX = CountOf(tokens.Next());
  if (!pointsX) return Refuse("PointsX");
  if (!IsKeyword(tokens.Next(), "PointsY")) return Refuse("PointsY");
  const std::optional<std::int32_t> pointsY = CountOf(tokens.Next());
  if (!pointsY) return Refuse("PointsY");

  // Every height but the last takes at least a digit and a separator: a
  // count the rest of the file cannot hold is refused before the arrays are
  // made, whatever it says.
  const std::int64_t points = std::int64_t{*pointsX} * *pointsY;
  if (points > std::numeric_limits<std::int32_t>::max() ||
      points > static_cast<std::int64_t>((tokens.RemainingBytes() + 1) / 2))
    return Refuse("Z");

  jobfile::TJob job = jobfile::MakeJob(now);
  job.Name = nameText;
  job.LengthX = *lengthX;
  job.WidthY = *widthY;
  job.ScanMode = jobfile::kScanModeTime;  // steps over PointsX - 1 intervals
  job.SetPointsX(*pointsX);
  job.SetPointsY(*pointsY);
  job.Application = "Import";
  job.CreatedBy = "Viewer";
  job.LastModifiedBy = "Viewer";
  job.Description = "This job was imported from \"" + fileName + "\" file.";
  job.Lens = "Unknown";
  job.ProbeSNText = "Unknown";
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  job.ScanTableKind = *pointsY == 1 ? jobfile::kKindOneAxis : jobfile::kKindTwoAxes;
  job.Z.reserve(static_cast<std::size_t>(points));
  for (std::int64_t point = 0; point < points; ++point) {
    const std::optional<float> height = tokens.NextHeight();
    if (!height) return Refuse("Z");
    job.Z.push_back(*height);
  }
  job.Snr.assign(job.Z.size(), 0);
  job.Total.assign(job.Z.size(), 0);
  job.FileName = fileName;
  return {true, std::move(job), {}};
}

}  // namespace

ImportOutcome ParseImportText(std::string_view text, const std::string& fileName,
                              std::chrono::system_clock::time_point now) {
  Tokenizer tokens(text);
  return Parse(tokens, fileName, now);
}

ImportOutcome ImportTextFile(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
  auto unreadable = [&file](const std::string& reason) {
    return ImportOutcome{false, {}, "The import file \"" + file.string() + "\" cannot be read: " + reason + "."};
  };
  // Only a regular file: a FIFO named by mistake would wait for ever.
  safeio::InputFile in;
  if (const safeio::Outcome opened = in.Open(file); !opened) return unreadable(opened.Reason());
  Tokenizer tokens(in.Descriptor(), in.Size());
  ImportOutcome outcome = Parse(tokens, std::filesystem::absolute(file).string(), now);
  if (tokens.ReadError() != 0) return unreadable(std::strerror(tokens.ReadError()));
  return outcome;
}

}  // namespace viewer_output
