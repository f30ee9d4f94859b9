#pragma once

// SHA-256 digests through GLib's checksums, owned and freed once.

#include <array>
#include <cstddef>
#include <glib.h>
#include <memory>
#include <string_view>

namespace quillon {

class Sha256
{
public:
  using Digest = std::array<unsigned char, 32>;

  Sha256()
    : checksum(g_checksum_new(G_CHECKSUM_SHA256))
  {
  }

  void update(const void* data, std::size_t size)
  {
    g_checksum_update(checksum.get(), static_cast<const guchar*>(data), size);
  }
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

  /// The digest of all the bytes given; no update may follow.
  Digest digest()
  {
    Digest result{};
    gsize length = result.size();
    g_checksum_get_digest(checksum.get(), result.data(), &length);
    return result;
  }

private:
  struct Free
  {
    void operator()(GChecksum* owned) const { g_checksum_free(owned); }
  };
  std::unique_ptr<GChecksum, Free> checksum;
};

} // namespace quillon
