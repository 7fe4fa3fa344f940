// The text fields of an operation: comment and utility texts with their line ends, lengths and
// the 255-character cut, the named texts of mill records with their selectors.
#include <gtest/gtest.h>

#include <string>

#include "document/op_texts.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"

namespace opinfotest {
namespace {

class TextFieldsTest : public OpInfoTest {
 protected:
  static std::u16string Wide(int16_t op, int32_t field, int32_t* rc = nullptr) {
    char16_t buffer[1024];
    for (char16_t& u : buffer) u = u'#';
    buffer[1023] = 0;  // a refusal writes nothing
    const int32_t r = qv_GetOpInfoWS(op, field, buffer);
    if (rc) *rc = r;
    return buffer;
  }
  static std::string Narrow(int16_t op, int32_t field, int32_t* rc = nullptr) {
    char buffer[1024];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    buffer[1023] = 0;
    const int32_t r = qv_GetOpInfoS(op, field, buffer);
    if (rc) *rc = r;
    return std::string(buffer);
  }
};

TEST_F(TextFieldsTest, LoneCarriageReturnsGetALineFeedInTheWholeTexts) {
  const int16_t op = Op("mill contour depth 0");
  ASSERT_EQ(qv_SetOpInfoWS(op, 511, u"a\rb"), 0);
  ASSERT_EQ(qv_SetOpInfoWS(op, 513, u"c\r\nd"), 0);
  ASSERT_EQ(qv_SetOpInfoS(op, 514, "e\rf\r"), 0);
  int32_t rc = -9;
  EXPECT_EQ(Wide(op, 511, &rc), u"a\r\nb");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Wide(op, 513), u"c\r\nd");
  EXPECT_EQ(Wide(op, 514), u"e\r\nf\r\n");
  EXPECT_EQ(Narrow(op, 511, &rc), "a\r\nb");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Narrow(op, 513), "c\r\nd");
  EXPECT_EQ(Narrow(op, 514), "e\r\nf\r\n");
}

TEST_F(TextFieldsTest, TheWideGetterWritesNoMoreThanTheLengthTheIntegerFieldReports) {
  const int16_t op = Op("mill contour depth 0");
  int32_t length = -1;
  ASSERT_EQ(qv_GetOpInfoI(op, 496, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Wide(op, 511), u"");
  ASSERT_EQ(qv_SetOpInfoWS(op, 511, u"x\ry"), 0);
  ASSERT_EQ(qv_GetOpInfoI(op, 496, &length), 0);
  char16_t buffer[16];
  for (char16_t& u : buffer) u = u'#';
  ASSERT_EQ(qv_GetOpInfoWS(op, 511, buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"x\r\ny");
  EXPECT_EQ(length, 5);  // four units and the terminator
  EXPECT_EQ(buffer[length], u'#');
}

TEST_F(TextFieldsTest, TheShortFieldsCutAtTwoHundredAndFiftyFiveCharacters) {
  const int16_t op = Op("mill contour depth 0");
  const std::string comment(300, 'k');
  ASSERT_EQ(qv_SetOpInfoS(op, 0, comment.c_str()), 0);
  int32_t rc = -9;
  const std::string got = Narrow(op, 0, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(got, std::string(255, 'k'));
  EXPECT_EQ(Narrow(op, 511), comment);
  ASSERT_EQ(qv_SetOpInfoS(op, 27, "start"), 0);
  ASSERT_EQ(qv_SetOpInfoS(op, 28, "end"), 0);
  EXPECT_EQ(Narrow(op, 27), "start");
  EXPECT_EQ(Narrow(op, 28), "end");
  EXPECT_EQ(Wide(op, 513), u"start");
}

TEST_F(TextFieldsTest, ANamedTextIsStoredOnlyWhileItsSelectorSaysItIsInUse) {
  const int16_t op = Op("mill pocket depth 0");
  const trOpInfo before = Record(op);
  EXPECT_EQ(qv_SetOpInfoWS(op, 468, u"tap"), -5);
  EXPECT_TRUE(Diff(before, Record(op)).empty());
  const int32_t two = 2;
  ASSERT_EQ(qv_SetOpInfoI(op, 474, &two), 0);
  EXPECT_EQ(qv_SetOpInfoWS(op, 468, u"tap"), 0);
  int32_t rc = -9;
  EXPECT_EQ(Wide(op, 468, &rc), u"tap");
  EXPECT_EQ(rc, 0);
  // Stored as UTF-16 in the binding block of the record (text 3 at 492 + 1081).
  EXPECT_EQ(Record(op).bytes[492 + 1081], uint8_t('t'));
  // Text 2 is never in use; a text of 256 units does not fit.
  EXPECT_EQ(qv_SetOpInfoWS(op, 467, u"x"), -5);
  Wide(op, 467, &rc);
  EXPECT_EQ(rc, -5);
  const std::u16string tooLong(256, u'z');
  EXPECT_EQ(qv_SetOpInfoWS(op, 468, tooLong.c_str()), -6);
  EXPECT_EQ(Wide(op, 468), u"tap");
  // Not for lathe records nor thread mills.
  Wide(Op("lathe contour"), 468, &rc);
  EXPECT_EQ(rc, -3);
  EXPECT_EQ(qv_SetOpInfoWS(Op("mill thread"), 468, u"x"), -3);
}

TEST_F(TextFieldsTest, ABaseLetterAndItsCombiningMarkComeOutAsTheComposedLetterIn8BitText) {
  const int16_t op = Op("mill contour depth 0");
  ASSERT_EQ(qv_SetOpInfoWS(op, 511, u"cafe\u0301"), 0);
  EXPECT_EQ(Narrow(op, 511), "caf\xE9");  // windows-1252 has the composed e acute
  EXPECT_EQ(Narrow(op, 0), "caf\xE9");
  EXPECT_EQ(Wide(op, 511), u"cafe\u0301");  // the stored text keeps its own form
}

TEST_F(TextFieldsTest, UnknownTextFieldsAnswerTheirFamilysCode) {
  const int16_t op = Op("mill contour depth 0");
  int32_t rc = 0;
  Narrow(op, 1, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(qv_SetOpInfoS(op, 512, "x"), -1);
  Wide(op, 0, &rc);
  EXPECT_EQ(rc, -99);
  EXPECT_EQ(qv_SetOpInfoWS(op, 27, u"x"), -99);
}

}  // namespace
}  // namespace opinfotest
