#pragma once
// The one member through which a tool, option or shank class writes and reads itself in the
// tool archives, in both directions. Its bodies live with the archives (tools/archive/), the
// only code that sees the serialization library; here it is a bare declaration.

// Placed in a public section of every tool, option and shank class.
#define KV_TOOL_ARCHIVE_MEMBER \
  template <class Archive>     \
  void serialize(Archive& ar, unsigned version);
