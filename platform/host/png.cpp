// PNG files of palette images: the 8-bit writer and the checking reader, over zlib.
#include "platform/host/png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;   // PNG's limit on one chunk's data
constexpr size_t kMaxFileBytes = size_t{64} << 20;  // more than any image we accept needs

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

uint32_t ChunkCrc(const uint8_t* type_and_data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes a uInt length; chunks are below 2 GiB, but feed it in pieces anyway.
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, type_and_data, piece);
    type_and_data += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(crc);
}

void AppendChunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data) {
  AppendBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBe32(out, ChunkCrc(out.data() + start, out.size() - start));
}

bool WellFormed(const PalettePng& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  const int64_t count = int64_t{image.width} * image.height;
  if (count > kPngMaxPixels || image.pixels.size() != static_cast<size_t>(count)) return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  return std::all_of(image.pixels.begin(), image.pixels.end(),
                     [&](uint8_t index) { return index < image.palette.size(); });
}

// The inflater for the IDAT stream: grows its output up to the exact size the header
// promises and fails on anything more, so a small file cannot make a large allocation
// unless its data really inflates that far.
class Inflater {
 public:
  explicit Inflater(size_t expected) : expected_(expected) {
    std::memset(&stream_, 0, sizeof stream_);
    ok_ = inflateInit(&stream_) == Z_OK;
    started_ = ok_;
  }
  ~Inflater() {
    if (started_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Feeds one IDAT chunk's bytes; false once the stream is broken, too long or ended early.
  bool Feed(std::span<const uint8_t> input) {
    while (ok_ && !input.empty()) {
      if (ended_) return ok_ = false;  // bytes after the end of the zlib stream
      const size_t piece = std::min<size_t>(input.size(), 1u << 30);
      stream_.next_in = const_cast<Bytef*>(input.data());
      stream_.avail_in = static_cast<uInt>(piece);
      Step();
      input = input.subspan(piece - stream_.avail_in);
    }
    return ok_;
  }

  // Drains what zlib still holds after the last chunk; the inflated bytes, or nothing
  // when the stream did not end or its size differs from the expected one.
  std::optional<std::vector<uint8_t>> Finish() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    while (ok_ && !ended_) Step();
    if (!ok_ || produced_ != expected_) return std::nullopt;
    out_.resize(produced_);
    return std::move(out_);
  }

 private:
  // One call of inflate with room for output; sets ok_ false on errors or no progress.
  void Step() {
    if (produced_ == out_.size()) {
      const size_t limit = expected_ + 1;  // one byte over means the stream is too long
      if (out_.size() == limit) {
        ok_ = false;
        return;
      }
      out_.resize(std::min(limit, std::max<size_t>(size_t{1} << 16, out_.size() * 2)));
    }
    const size_t room = std::min<size_t>(out_.size() - produced_, 1u << 30);
    stream_.next_out = out_.data() + produced_;
    stream_.avail_out = static_cast<uInt>(room);
    const uInt in_before = stream_.avail_in;
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    produced_ += room - stream_.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
      const bool progress = stream_.avail_out != room || stream_.avail_in != in_before;
      if (!progress) ok_ = false;  // zlib needs input it will never get
    } else {
      ok_ = false;
    }
  }

  z_stream stream_;
  size_t expected_;
  size_t produced_ = 0;
  std::vector<uint8_t> out_;
  bool ok_ = false, started_ = false, ended_ = false;
};

uint8_t Paeth(int left, int up, int up_left) {
  const int p = left + up - up_left;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
  if (pb <= pc) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(up_left);
}

// Undoes the row filters in place; raw holds height rows of a filter byte and row_bytes
// bytes. Every filtered pixel of a palette image is one byte wide for filtering.
bool Unfilter(std::vector<uint8_t>& raw, size_t height, size_t row_bytes) {
  const std::vector<uint8_t> zero_row(row_bytes, 0);
  const uint8_t* prev = zero_row.data();
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + y * (row_bytes + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    switch (filter) {
      case 0:
        break;
      case 1:
        for (size_t i = 1; i < row_bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - 1]);
        break;
      case 2:
        for (size_t i = 0; i < row_bytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t i = 0; i < row_bytes; ++i) {
          const int left = i > 0 ? cur[i - 1] : 0;
          cur[i] = static_cast<uint8_t>(cur[i] + (left + prev[i]) / 2);
        }
        break;
      case 4:
        for (size_t i = 0; i < row_bytes; ++i) {
          const int left = i > 0 ? cur[i - 1] : 0;
          const int up_left = i > 0 ? prev[i - 1] : 0;
          cur[i] = static_cast<uint8_t>(cur[i] + Paeth(left, prev[i], up_left));
        }
        break;
      default:
        return false;
    }
    prev = cur;
  }
  return true;
}

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PalettePng& image) {
  if (!WellFormed(image)) return {};
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);

  std::vector<uint8_t> raw;
  raw.reserve(height * (width + 1));
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None: palette screens compress well without one
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(width));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(packed_size);

  std::vector<uint8_t> header;
  AppendBe32(header, static_cast<uint32_t>(image.width));
  AppendBe32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, palette, deflate, filters, no interlace

  std::vector<uint8_t> palette;
  for (const PngRgb& c : image.palette) palette.insert(palette.end(), {c.r, c.g, c.b});

  std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
  AppendChunk(out, "IHDR", header);
  AppendChunk(out, "PLTE", palette);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

bool WritePalettePng(const std::string& path, const PalettePng& image) {
  const std::vector<uint8_t> bytes = EncodePalettePng(image);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

std::optional<PalettePng> DecodePalettePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return std::nullopt;
  }
  size_t pos = kSignature.size();

  PalettePng image;
  int depth = 0;
  size_t row_bytes = 0;
  std::optional<Inflater> inflater;
  bool seen_header = false, seen_palette = false, in_data = false, data_done = false;
  bool seen_end = false;

  while (!seen_end) {
    if (bytes.size() - pos < 12) return std::nullopt;  // length, type and CRC at least
    const uint32_t length = ReadBe32(bytes.data() + pos);
    if (length > kMaxChunkLength || bytes.size() - pos - 12 < length) return std::nullopt;
    const uint8_t* type = bytes.data() + pos + 4;
    const std::span<const uint8_t> data = bytes.subspan(pos + 8, length);
    const uint32_t stored_crc = ReadBe32(bytes.data() + pos + 8 + length);
    if (ChunkCrc(type, size_t{4} + length) != stored_crc) return std::nullopt;
    if (!std::all_of(type, type + 4, IsLetter)) return std::nullopt;
    pos += size_t{12} + length;

    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (!seen_header && name != "IHDR") return std::nullopt;
    if (in_data && name != "IDAT") {
      in_data = false;
      data_done = true;
    }

    if (name == "IHDR") {
      if (seen_header || length != 13) return std::nullopt;
      seen_header = true;
      const uint32_t width = ReadBe32(data.data());
      const uint32_t height = ReadBe32(data.data() + 4);
      depth = data[8];
      if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength ||
          uint64_t{width} * height > static_cast<uint64_t>(kPngMaxPixels)) {
        return std::nullopt;
      }
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return std::nullopt;
      if (data[9] != 3 || data[10] != 0 || data[11] != 0 || data[12] != 0) return std::nullopt;
      image.width = static_cast<int>(width);
      image.height = static_cast<int>(height);
      row_bytes = (size_t{width} * static_cast<size_t>(depth) + 7) / 8;
      inflater.emplace(size_t{height} * (row_bytes + 1));
    } else if (name == "PLTE") {
      if (seen_palette || in_data || data_done) return std::nullopt;
      if (length == 0 || length % 3 != 0 || length / 3 > 256) return std::nullopt;
      seen_palette = true;
      for (size_t i = 0; i < length; i += 3)
        image.palette.push_back({data[i], data[i + 1], data[i + 2]});
    } else if (name == "IDAT") {
      if (!seen_palette || data_done) return std::nullopt;
      in_data = true;
      if (!inflater->Feed(data)) return std::nullopt;
    } else if (name == "IEND") {
      if (length != 0) return std::nullopt;
      seen_end = true;
    } else if ((type[0] & 0x20) == 0) {
      return std::nullopt;  // a critical chunk we do not know
    }
    // Ancillary chunks (tRNS, gAMA, tEXt, ...) change nothing in a palette index image.
  }
  if (pos != bytes.size() || !data_done || !inflater) return std::nullopt;

  std::optional<std::vector<uint8_t>> raw = inflater->Finish();
  if (!raw) return std::nullopt;
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  if (!Unfilter(*raw, height, row_bytes)) return std::nullopt;

  image.pixels.resize(width * height);
  const unsigned mask = (1u << depth) - 1;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = raw->data() + y * (row_bytes + 1) + 1;
    uint8_t* out = image.pixels.data() + y * width;
    for (size_t x = 0; x < width; ++x) {
      const size_t bit = x * static_cast<size_t>(depth);
      const unsigned shift = 8u - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
      const uint8_t index = static_cast<uint8_t>((row[bit / 8] >> shift) & mask);
      if (index >= image.palette.size()) return std::nullopt;
      out[x] = index;
    }
  }
  return image;
}

std::optional<PalettePng> ReadPalettePng(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  char buffer[1 << 16];
  while (file) {
    file.read(buffer, sizeof buffer);
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    if (bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) return std::nullopt;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (file.bad()) return std::nullopt;
  return DecodePalettePng(bytes);
}
