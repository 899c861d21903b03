// SPDX-License-Identifier: MIT
// Reading and rewriting simple XMP properties in place. The packet is read
// as the XML it is (XMP Part 1, 7: RDF/XML): start and end tags with their
// attributes, comments, processing instructions, CDATA sections; namespace
// prefixes are resolved through the xmlns declarations in scope, so that
// any prefix bound to the TIFF or Exif namespace is found. Everything but
// the replaced values stays byte for byte.
#include "transform/xmp.h"

#include <algorithm>
#include <cstring>

namespace transform {

namespace {

constexpr std::string_view kStandardSignature{"http://ns.adobe.com/xap/1.0/\0", kXmpHeaderSize};
constexpr std::string_view kExtendedSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr size_t kGuidSize = 32; // MD5 of the extended packet, as hex digits
constexpr size_t kExtendedHeadSize = kExtendedSignature.size() + kGuidSize + 8; // then full length, offset
constexpr std::string_view kXmlns = "xmlns";
constexpr std::string_view kTrailer = "<?xpacket end=";
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool startsWith(const uint8_t* payload, size_t length, std::string_view signature) {
  return length >= signature.size() && std::memcmp(payload, signature.data(), signature.size()) == 0;
}

// A qualified name split at its colon.
struct QName {
  std::string_view prefix; // empty when unprefixed
  std::string_view local;  // the rest
};

QName splitName(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

// A namespace declaration and the depth of the element that made it.
struct Binding {
  std::string_view prefix; // empty for the default namespace
  std::string_view uri;    // the namespace
  size_t depth;            // elements open when it was declared, its own included
};

// An attribute of a start tag.
struct Attribute {
  std::string_view name; // qualified name
  size_t begin;          // its value in the packet
  size_t end;
};

// An element whose end tag is still to come.
struct OpenElement {
  std::string_view name; // qualified name
  bool wanted;           // it is the property looked for
  size_t contentBegin;   // first byte after its start tag
  bool hasMarkup;        // child elements, comments or CDATA inside: not a simple value
};

// The UTF-8 bytes of a code point.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Text with XML's predefined entities and character references resolved
// (XML 1.0, 4.1 and 4.6); a reference that is none of those stays as written.
std::string unescape(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string_view ref = text.substr(i + 1, semicolon - i - 1);
    bool done = false;
    for (const auto& [name, c] : kEntities) {
      if (ref == name) {
        out += c;
        done = true;
      }
    }
    if (!done && ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      uint32_t c = 0;
      bool valid = ref.size() > (hex ? 2u : 1u);
      for (char d : ref.substr(hex ? 2 : 1)) {
        const int digit = d >= '0' && d <= '9'          ? d - '0'
                          : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                          : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                        : -1;
        valid = valid && digit >= 0;
        if (!valid) break;
        c = c * (hex ? 16 : 10) + uint32_t(digit);
        valid = c <= kMaxCodePoint;
      }
      if (valid) {
        appendUtf8(out, c);
        done = true;
      }
    }
    if (!done) {
      out += text[i];
      continue;
    }
    i = semicolon;
  }
  return out;
}

// Text as an attribute value or element content (XML 1.0, 2.4 and 3.3.3).
std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass over a packet looking for one property.
class PacketReader {
 public:
  PacketReader(std::string_view text, const XmpName& name) : text_(text), name_(name) {}

  XmpFind read() {
    XmpFind result;
    while (pos_ < text_.size() && problem_.empty()) {
      const size_t open = text_.find('<', pos_);
      if (open == std::string_view::npos) break;
      pos_ = open;
      if (at("<!--"))
        skipPast("-->", true);
      else if (at("<![CDATA["))
        skipPast("]]>", true);
      else if (at("<?"))
        skipPast("?>", true);
      else if (at("<!"))
        skipPast(">", false);
      else if (at("</"))
        endTag(result);
      else
        startTag(result);
    }
    if (problem_.empty() && !open_.empty())
      problem_ = "the element " + std::string(open_.back().name) + " is not closed";
    result.readable = problem_.empty();
    result.problem = problem_;
    if (!result.readable) result.found.clear();
    return result;
  }

 private:
  bool at(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  void fail(const std::string& what) {
    if (problem_.empty()) problem_ = what + " at byte " + std::to_string(pos_);
  }

  // Moves past the end of a comment, CDATA section, processing instruction
  // or declaration; inside an element, `markup` makes its content structure.
  void skipPast(std::string_view end, bool markup) {
    const size_t found = text_.find(end, pos_ + 2);
    if (found == std::string_view::npos) return fail("an unterminated " + std::string(end) + " construct");
    if (markup && !open_.empty()) open_.back().hasMarkup = true;
    pos_ = found + end.size();
  }

  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) pos_++;
  }

  std::string_view readName() {
    const size_t begin = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/' &&
           text_[pos_] != '=')
      pos_++;
    return text_.substr(begin, pos_ - begin);
  }

  // The namespace a prefix is bound to in the current scope; empty when unbound.
  std::string_view resolve(std::string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
      if (it->prefix == prefix) return it->uri;
    return {};
  }

  bool isWanted(std::string_view qualified, bool attribute) const {
    const QName q = splitName(qualified);
    if (q.local != name_.local || (attribute && q.prefix.empty())) return false;
    return resolve(q.prefix) == name_.space;
  }

  void startTag(XmpFind& result) {
    pos_++;
    const std::string_view name = readName();
    if (name.empty()) return fail("a tag without a name");
    std::vector<Attribute> attributes;
    bool empty = false;
    for (;;) {
      skipBlanks();
      if (pos_ >= text_.size()) return fail("an unterminated tag");
      if (text_[pos_] == '>') break;
      if (at("/>")) {
        empty = true;
        pos_++;
        break;
      }
      const std::string_view attribute = readName();
      skipBlanks();
      if (attribute.empty() || !at("=")) return fail("an attribute without a value");
      pos_++;
      skipBlanks();
      const char quote = pos_ < text_.size() ? text_[pos_] : '\0';
      const size_t close = quote == '"' || quote == '\'' ? text_.find(quote, pos_ + 1) : std::string_view::npos;
      if (close == std::string_view::npos) return fail("an attribute value without quotes");
      attributes.push_back({attribute, pos_ + 1, close});
      pos_ = close + 1;
    }
    pos_++; // past '>'
    const size_t depth = open_.size() + 1;
    for (const Attribute& a : attributes) {
      const QName q = splitName(a.name);
      if (a.name == kXmlns || q.prefix == kXmlns)
        bindings_.push_back(
            {q.prefix.empty() ? std::string_view{} : q.local, text_.substr(a.begin, a.end - a.begin), depth});
    }
    for (const Attribute& a : attributes) {
      const QName q = splitName(a.name);
      if (q.prefix != kXmlns && isWanted(a.name, true))
        result.found.push_back({a.begin, a.end, unescape(text_.substr(a.begin, a.end - a.begin))});
    }
    if (!open_.empty()) open_.back().hasMarkup = true;
    const bool wanted = isWanted(name, false);
    if (empty) {
      if (wanted) result.complex++; // no text to hold a value
      dropBindings(open_.size());
      return;
    }
    open_.push_back({name, wanted, pos_, false});
  }

  void endTag(XmpFind& result) {
    const size_t contentEnd = pos_;
    pos_ += 2;
    const std::string_view name = readName();
    skipBlanks();
    if (!at(">")) return fail("an unterminated end tag");
    if (open_.empty() || open_.back().name != name) return fail("the end tag " + std::string(name) + " out of place");
    pos_++;
    const OpenElement element = open_.back();
    open_.pop_back();
    if (element.wanted && element.hasMarkup) {
      result.complex++;
    } else if (element.wanted) {
      size_t begin = element.contentBegin, end = contentEnd;
      while (begin < end && isBlank(text_[begin])) begin++;
      while (end > begin && isBlank(text_[end - 1])) end--;
      result.found.push_back({begin, end, unescape(text_.substr(begin, end - begin))});
    }
    dropBindings(open_.size());
  }

  // Forgets the declarations of elements deeper than `depth`.
  void dropBindings(size_t depth) {
    while (!bindings_.empty() && bindings_.back().depth > depth) bindings_.pop_back();
  }

  std::string_view text_;         // the packet
  XmpName name_;                  // the property looked for
  size_t pos_ = 0;                // where the reading is
  std::vector<Binding> bindings_; // declarations in scope, innermost last
  std::vector<OpenElement> open_; // elements open, innermost last
  std::string problem_;           // the first thing that could not be read
};

// "tiff:Orientation", as the property is usually written.
std::string label(const XmpName& name) {
  const std::string_view prefix = name.space == kXmpTiffNamespace   ? "tiff"
                                  : name.space == kXmpExifNamespace ? "exif"
                                                                    : name.space;
  return std::string(prefix) + ":" + std::string(name.local);
}

// A replacement of the bytes [begin, end).
struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

// Takes up `grown` bytes (or gives back -grown) in the whitespace between
// the last tag and the trailer, when there is such padding and enough of it.
void keepLength(std::string& packet, std::ptrdiff_t grown) {
  const size_t trailer = packet.rfind(kTrailer);
  if (trailer == std::string::npos || grown == 0) return;
  size_t padding = trailer;
  while (padding > 0 && isBlank(packet[padding - 1])) padding--;
  if (padding == 0 || packet[padding - 1] != '>') return; // not between markup: no padding to use
  if (grown < 0)
    packet.insert(trailer, size_t(-grown), ' ');
  else if (trailer - padding >= size_t(grown))
    packet.erase(trailer - size_t(grown), size_t(grown));
}

uint32_t bigEndian32(const char* p) {
  return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 | uint8_t(p[3]);
}

} // namespace

bool isXmpPayload(const uint8_t* payload, size_t length) { return startsWith(payload, length, kStandardSignature); }

bool isExtendedXmpPayload(const uint8_t* payload, size_t length) {
  return startsWith(payload, length, kExtendedSignature);
}

XmpFind findXmpProperty(std::string_view packet, const XmpName& name) { return PacketReader(packet, name).read(); }

std::string rewriteXmpPacket(std::string_view packet, const std::vector<XmpChange>& changes, int* replaced,
                             std::vector<std::string>& notes) {
  *replaced = 0;
  std::vector<Edit> edits;
  for (const XmpChange& change : changes) {
    const XmpFind find = findXmpProperty(packet, change.name);
    if (!find.readable) {
      notes.push_back("the XMP packet cannot be read (" + find.problem + "); copied unchanged");
      return std::string(packet);
    }
    if (find.complex != 0)
      notes.push_back("the XMP property " + label(change.name) + " holds no plain value; left as it was");
    for (const XmpValue& value : find.found)
      if (value.text != change.value) edits.push_back({value.begin, value.end, escape(change.value)});
  }
  if (edits.empty()) return std::string(packet);
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string out;
  size_t at = 0;
  for (const Edit& edit : edits) {
    if (edit.begin < at) continue; // one value named twice: the first change holds
    out.append(packet.substr(at, edit.begin - at));
    out += edit.text;
    at = edit.end;
    ++*replaced;
  }
  out.append(packet.substr(at));
  keepLength(out, std::ptrdiff_t(out.size()) - std::ptrdiff_t(packet.size()));
  return out;
}

std::vector<uint8_t> editXmpPayload(const uint8_t* payload, size_t length, const std::vector<XmpChange>& changes,
                                    int* replaced, std::vector<std::string>& notes) {
  std::vector<uint8_t> original(payload, payload + length);
  *replaced = 0;
  if (!isXmpPayload(payload, length)) return original;
  const std::string_view packet(reinterpret_cast<const char*>(payload) + kXmpHeaderSize, length - kXmpHeaderSize);
  const std::string rewritten = rewriteXmpPacket(packet, changes, replaced, notes);
  if (rewritten.size() > kMaxXmpPacket) {
    notes.push_back("the updated XMP packet would not fit in its segment; left as it was");
    *replaced = 0;
    return original;
  }
  std::vector<uint8_t> out(payload, payload + kXmpHeaderSize);
  out.insert(out.end(), rewritten.begin(), rewritten.end());
  return out;
}

std::string assembleExtendedXmp(const std::vector<std::string_view>& payloads, bool* complete) {
  struct Part {
    uint32_t offset;       // where it goes in the packet
    std::string_view data; // its bytes
  };
  *complete = false;
  std::string_view guid;
  uint32_t total = 0;
  std::vector<Part> parts;
  for (std::string_view payload : payloads) {
    if (payload.size() < kExtendedHeadSize || payload.substr(0, kExtendedSignature.size()) != kExtendedSignature)
      return {};
    const std::string_view id = payload.substr(kExtendedSignature.size(), kGuidSize);
    const uint32_t length = bigEndian32(payload.data() + kExtendedSignature.size() + kGuidSize);
    if (guid.empty()) {
      guid = id;
      total = length;
    }
    if (id != guid) continue;
    if (length != total) return {};
    parts.push_back({bigEndian32(payload.data() + kExtendedHeadSize - 4), payload.substr(kExtendedHeadSize)});
  }
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.offset < b.offset; });
  std::string packet;
  for (const Part& part : parts) {
    if (part.offset < packet.size()) { // a repeated part must repeat the same bytes
      if (packet.compare(part.offset, part.data.size(), part.data) != 0) return {};
      continue;
    }
    if (part.offset != packet.size() || part.data.size() > total - packet.size()) return {};
    packet.append(part.data);
  }
  *complete = !parts.empty() && packet.size() == total;
  return *complete ? packet : std::string();
}

} // namespace transform
