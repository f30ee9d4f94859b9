/*
 * Writes and reads the record sources file. encode_sources lays out a magic line, the version, the
 * three digests and each bundle's path, digest and plugin URIs, then appends the SHA-256 of all of
 * it. parse_sources checks the magic and that digest first, then walks the body with Reader, whose
 * every read fails instead of running past the end. Numbers are 32-bit little-endian through
 * append_u32, and texts are a length followed by their bytes.
 */
#include "catalogue/record_sources.h"

#include <cstring>

namespace quillon::catalogue {

namespace {

constexpr std::string_view magic = "quillon record sources\n";
constexpr std::uint32_t sources_format_version = 1;
constexpr std::size_t digest_size = std::tuple_size<Digest>::value;

void
put_bytes(std::string& out, std::string_view bytes)
{
  // The length prefix lets Reader::text take back exactly this many bytes; a NUL inside a path or
  // URI makes parsing refuse the file.
  append_u32(out, std::uint32_t(bytes.size()));
  out.append(bytes);
}

/// Reads fields, each checked against the end.
class Reader
{
public:
  explicit Reader(std::string_view data)
    : bytes(data)
  {
  }

  bool at_end() const { return at == bytes.size(); }

  bool u32(std::uint32_t& value)
  {
    // `at` never passes the size, so the subtraction is the number of bytes left.
    if (bytes.size() - at < 4)
      return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i]))
               << (8 * i);
    at += 4;
    return true;
  }

  bool digest(Digest& value)
  {
    if (bytes.size() - at < digest_size)
      return false;
    std::memcpy(value.data(), bytes.data() + at, digest_size);
    at += digest_size;
    return true;
  }

  /// Bytes without NUL: paths and URIs.
  bool text(std::string& value)
  {
    std::uint32_t length = 0;
    if (!u32(length) || length > bytes.size() - at)
      return false;
    value.assign(bytes.data() + at, length);
    at += length;
    return value.find('\0') == std::string::npos;
  }

  /// A count of items, each of at least `smallest` bytes.
  bool count(std::uint32_t& value, std::size_t smallest)
  {
    // Bounds a count by the bytes left before anything is resized. For example, with 100 bytes
    // left and at least 40 per bundle, no more than 2 bundles pass.
    return u32(value) && value <= (bytes.size() - at) / smallest;
  }

private:
  std::string_view bytes;
  std::size_t at = 0;
};

} // namespace

std::string
encode_sources(const RecordSources& sources)
{
  std::string out(magic);
  append_u32(out, sources_format_version);
  // The digests go out in the order parse_sources reads them back.
  for (const Digest* digest :
       { &sources.key, &sources.environment, &sources.classes })
    out.append(digest->begin(), digest->end());
  append_u32(out, std::uint32_t(sources.bundles.size()));
  for (const BundleSources& bundle : sources.bundles) {
    put_bytes(out, bundle.path);
    out.append(bundle.digest.begin(), bundle.digest.end());
    append_u32(out, std::uint32_t(bundle.plugins.size()));
    for (const std::string& uri : bundle.plugins)
      put_bytes(out, uri);
  }
  const Digest digest = digest_of(out);
  out.append(digest.begin(), digest.end());
  return out;
}

std::optional<RecordSources>
parse_sources(std::string_view bytes)
{
  // The smallest file is the magic, the version and the trailing digest; shorter or unmarked input
  // is refused before any hashing.
  if (bytes.size() < magic.size() + 4 + digest_size ||
      bytes.substr(0, magic.size()) != magic)
    return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - digest_size);
  const Digest digest = digest_of(body);
  if (std::memcmp(digest.data(), bytes.data() + body.size(), digest_size) != 0)
    return std::nullopt;
  Reader reader(body.substr(magic.size()));
  std::uint32_t version = 0;
  RecordSources sources;
  std::uint32_t bundles = 0;
  // Each bundle takes at least 40 bytes: a path length, a digest and a plugin count.
  if (!reader.u32(version) || version != sources_format_version ||
      !reader.digest(sources.key) || !reader.digest(sources.environment) ||
      !reader.digest(sources.classes) ||
      !reader.count(bundles, 4 + digest_size + 4))
    return std::nullopt;
  sources.bundles.resize(bundles);
  for (BundleSources& bundle : sources.bundles) {
    std::uint32_t plugins = 0;
    if (!reader.text(bundle.path) || !reader.digest(bundle.digest) ||
        !reader.count(plugins, 4))
      return std::nullopt;
    bundle.plugins.resize(plugins);
    for (std::string& uri : bundle.plugins)
      if (!reader.text(uri))
        return std::nullopt;
  }
  // Bytes left over after the last bundle mean the file is not one that encode_sources wrote.
  if (!reader.at_end())
    return std::nullopt;
  return sources;
}

} // namespace quillon::catalogue
