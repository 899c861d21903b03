// SPDX-License-Identifier: MIT
// The XMP module: properties found in either of RDF's forms under any
// prefix that XML scopes give their namespace, values rewritten in place
// with the packet's length kept where its padding allows, packets that
// cannot be read left alone, and the extended packet put together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/metadata_reader.h"
#include "transform/xmp.h"

namespace {

using testsupport::XmpSpec;

// The first kXmpHeaderSize bytes of makeXmp's payload are dropped, so the find and rewrite
// functions get only the packet's text.
std::string packetOf(const XmpSpec& spec) {
  const std::vector<uint8_t> payload = testsupport::makeXmp(spec);
  return std::string(payload.begin() + transform::kXmpHeaderSize, payload.end());
}

// The values of a property found in a packet, as one text ("6" or "6,6"); "unreadable" when it cannot be read.
std::string found(const std::string& packet, const transform::XmpName& name) {
  // An empty result means the packet was read but held no plain value. That keeps "" apart from
  // "unreadable" in the tables below.
  const transform::XmpFind find = transform::findXmpProperty(packet, name);
  if (!find.readable) return "unreadable";
  std::string text;
  for (const transform::XmpValue& v : find.found) text += (text.empty() ? "" : ",") + v.text;
  return text;
}

TEST(XmpProperties, FoundInEitherFormUnderAnyPrefix) {
  // Only the namespace bound to a prefix matters. The rows below bind this URI under tiff, t, o or
  // as the default namespace.
  const std::string tiff = "http://ns.adobe.com/tiff/1.0/";
  XmpSpec attributes, elements, otherPrefix;
  attributes.orientation = elements.orientation = otherPrefix.orientation = 6;
  elements.elements = true;
  otherPrefix.tiffPrefix = "t";
  // The inner tiff:Orientation="3" belongs to another namespace, so only the outer 6 may be found.
  XmpSpec shadowed = attributes; // an inner element binds "tiff" to another namespace
  shadowed.extra = "   <x:other xmlns:tiff=\"urn:not-tiff\" tiff:Orientation=\"3\"/>\n";
  XmpSpec rebound; // another prefix for the namespace, declared on the element itself
  // The character reference must be expanded, giving the value "8".
  rebound.extra = "   <o:Orientation xmlns:o=\"" + tiff + "\">&#56;</o:Orientation>\n";
  XmpSpec structured = attributes; // a property holding structure is not a value
  structured.orientation = 0;
  structured.extra = "   <tiff:Orientation><rdf:Seq><rdf:li>6</rdf:li></rdf:Seq></tiff:Orientation>\n";
  struct Case {
    const char* name;
    std::string packet;
    std::string values;
  };
  // Text inside comments and CDATA is not read as elements. An unprefixed attribute takes no
  // default namespace. The blanks around 5 are dropped. The last four packets are not well-formed
  // and must give "unreadable" rather than "".
  const Case cases[] = {
      {"attribute", packetOf(attributes), "6"},
      {"element", packetOf(elements), "6"},
      {"prefix t", packetOf(otherPrefix), "6"},
      {"shadowed prefix", packetOf(shadowed), "6"},
      {"declared on the element, a character reference", packetOf(rebound), "8"},
      {"structure", packetOf(structured), ""},
      {"single quotes", "<r xmlns:tiff='" + tiff + "' tiff:Orientation='3'/>", "3"},
      {"unprefixed attribute has no namespace", "<r xmlns='" + tiff + "' Orientation='3'/>", ""},
      {"default namespace element", "<Orientation xmlns='" + tiff + "'> 5 </Orientation>", "5"},
      {"comment and CDATA outside", "<!-- <tiff:Orientation>1</tiff:Orientation> --><![CDATA[<x>]]>", ""},
      {"unclosed element", "<r xmlns:tiff='" + tiff + "'><tiff:Orientation>6", "unreadable"},
      {"end tag out of place", "<a><b></a></b>", "unreadable"},
      {"attribute without quotes", "<a b=c/>", "unreadable"},
      {"unterminated comment", "<a><!-- x", "unreadable"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.packet, transform::kXmpOrientation), c.values) << c.name;
  // The structured case also reports one complex property, which tells it apart from a packet
  // without the property.
  EXPECT_EQ(transform::findXmpProperty(packetOf(structured), transform::kXmpOrientation).complex, 1);
}

TEST(XmpProperties, RewrittenInPlaceKeepingTheLength) {
  XmpSpec spec;
  spec.orientation = 6;
  spec.width = 640;
  spec.height = 480;
  const std::vector<transform::XmpChange> changes = {{transform::kXmpOrientation, "1"},
                                                     {transform::kXmpPixelXDimension, "12000"},
                                                     {transform::kXmpPixelYDimension, "640"},
                                                     {transform::kXmpImageWidth, "12000"},
                                                     {transform::kXmpImageLength, "640"}};
  struct Case {
    const char* name;
    bool elements;
    size_t padding;
    bool sameLength; // the padding takes the difference
  };
  const Case cases[] = {
      {"attributes, padded", false, 100, true},
      {"elements, padded", true, 100, true},
      {"attributes, no padding: the packet grows", false, 0, false},
      {"elements, too little padding", true, 1, false}, // a line break and a blank for 4 more bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // spec is shared across cases. Each case sets elements and padding before building its packet.
    spec.elements = c.elements;
    spec.padding = c.padding;
    const std::string packet = packetOf(spec);
    std::vector<std::string> notes;
    int replaced = 0;
    const std::string out = transform::rewriteXmpPacket(packet, changes, &replaced, notes);
    EXPECT_TRUE(notes.empty());
    // All five changes count as replaced, including those whose new value has the old value's
    // length.
    EXPECT_EQ(replaced, 5);
    // A padding of 100 absorbs the growth. With 0 or 1 the packet grows instead of failing, as the
    // empty notes show.
    EXPECT_EQ(out.size() == packet.size(), c.sameLength);
    const std::string prefix = c.elements ? "   <" : "\n    ";
    EXPECT_EQ(testsupport::xmpValue(out, "tiff:Orientation"), "1");
    EXPECT_EQ(testsupport::xmpValue(out, "exif:PixelXDimension"), "12000");
    EXPECT_EQ(testsupport::xmpValue(out, "exif:PixelYDimension"), "640");
    EXPECT_EQ(testsupport::xmpValue(out, "tiff:ImageWidth"), "12000");
    EXPECT_EQ(testsupport::xmpValue(out, "tiff:ImageLength"), "640");
    // The trailer is 19 characters long and must still end the packet after the padding was taken
    // from or left alone.
    EXPECT_EQ(out.substr(out.size() - 19), "<?xpacket end=\"w\"?>");
  }

  // Values that already say so, and properties the packet does not have, change nothing.
  spec.padding = 0;
  const std::string packet = packetOf(spec);
  std::vector<std::string> notes;
  // The counter starts at -1, so a call that never sets it fails the check.
  int replaced = -1;
  EXPECT_EQ(transform::rewriteXmpPacket(packet, {{transform::kXmpOrientation, "6"}}, &replaced, notes), packet);
  EXPECT_EQ(replaced, 0);
  XmpSpec bare;
  // A packet without these properties comes back identical and adds no note.
  EXPECT_EQ(transform::rewriteXmpPacket(packetOf(bare), changes, &replaced, notes), packetOf(bare));
  EXPECT_TRUE(notes.empty());
}

TEST(XmpProperties, WhatCannotBeDoneIsNamedAndLeftAlone) {
  XmpSpec structured;
  structured.extra = "   <tiff:Orientation><rdf:Seq><rdf:li>6</rdf:li></rdf:Seq></tiff:Orientation>\n";
  const std::string broken = "<x:xmpmeta><rdf:RDF>";
  struct Case {
    const char* name;
    std::string packet;
    std::string note;
  };
  const Case cases[] = {
      {"structure", packetOf(structured), "tiff:Orientation holds no plain value"},
      {"not well-formed", broken, "cannot be read (the element rdf:RDF is not closed)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    int replaced = -1;
    // The packet comes back unchanged, with replaced set to 0 and exactly one note.
    EXPECT_EQ(transform::rewriteXmpPacket(c.packet, {{transform::kXmpOrientation, "1"}}, &replaced, notes), c.packet)
        << c.name;
    EXPECT_EQ(replaced, 0);
    ASSERT_EQ(notes.size(), 1u) << c.name;
    EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
  }

  // A full packet without padding that would outgrow its segment stays as it was.
  XmpSpec large;
  large.orientation = 6;
  large.padding = 0;
  // The empty comment's frame "<!---->\n" is 8 characters, so the packet plus the frame plus
  // filler 'x's comes to exactly kMaxXmpPacket. The ASSERT below checks that makeXmp produced that
  // size.
  const size_t filler = transform::kMaxXmpPacket - packetOf(large).size() - std::string("<!---->\n").size();
  large.extra = "<!--" + std::string(filler, 'x') + "-->\n";
  const std::vector<uint8_t> payload = testsupport::makeXmp(large);
  ASSERT_EQ(payload.size(), transform::kMaxXmpPacket + transform::kXmpHeaderSize);
  std::vector<std::string> notes;
  int replaced = -1;
  // Replacing 6 with an 8-digit value adds 7 bytes with no padding to absorb them, so the full
  // packet would outgrow its segment.
  const std::vector<uint8_t> out = transform::editXmpPayload(
      payload.data(), payload.size(), {{transform::kXmpOrientation, "12345678"}}, &replaced, notes);
  EXPECT_EQ(out, payload);
  EXPECT_EQ(replaced, 0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("would not fit"), std::string::npos);
}

TEST(XmpProperties, ExtendedPacketPutTogether) {
  // The two 32-character GUIDs differ, so the stranger part belongs to another extended packet.
  const std::string packet = packetOf(XmpSpec{}), guid(32, 'A'), other(32, 'B');
  const size_t half = packet.size() / 2;
  auto view = [](const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<std::string_view> views;
    for (const auto& p : parts) views.emplace_back(reinterpret_cast<const char*>(p.data()), p.size());
    return views;
  };
  const auto first = testsupport::extendedXmpPart(guid, packet, 0, half);
  const auto second = testsupport::extendedXmpPart(guid, packet, half, packet.size() - half);
  const auto stranger = testsupport::extendedXmpPart(other, packet, 0, 10);
  auto spoiled = second;
  // Flipping one bit of the last byte makes a repeat of the second part that disagrees with the
  // original.
  spoiled.back() ^= 1;
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> parts;
    bool complete;
  };
  const Case cases[] = {
      {"in order", {first, second}, true},
      {"out of order, with another GUID's part", {second, stranger, first}, true},
      {"a part repeated", {first, second, second}, true},
      {"a part missing", {second}, false},
      {"a repeat that disagrees", {first, second, spoiled}, false},
      {"cut short", {std::vector<uint8_t>(first.begin(), first.begin() + 40)}, false},
  };
  for (const Case& c : cases) {
    // complete starts at the opposite of the expected value, so the check fails unless
    // assembleExtendedXmp sets it.
    bool complete = !c.complete;
    const std::string out = transform::assembleExtendedXmp(view(c.parts), &complete);
    EXPECT_EQ(complete, c.complete) << c.name;
    // Parts are put together whatever their order. Another GUID's part and an identical repeat do
    // not prevent completion. A missing part, a disagreeing repeat or a part cut to 40 bytes gives
    // no packet.
    EXPECT_EQ(out, c.complete ? packet : "") << c.name;
  }
}

} // namespace
