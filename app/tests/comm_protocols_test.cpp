// The transfer and protocol windows' entry points filled from the protocol table: a record the
// window stores comes back with every setting, and the protocol file check reads the
// system-files folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/comm_protocols.h"
#include "app/tests/app_test_support.h"
#include "post/transfer/protocol_table.h"

namespace {

class CommProtocols : public apptest::AppTest {
 protected:
  void TearDown() override {
    NCTransfer::CloseProtocolTable();
    SetCommProtocolHooks({});
    AppTest::TearDown();
  }
};

TEST_F(CommProtocols, TheWindowsRecordsGoThroughTheTable) {
  InstallCommProtocolTable();
  CommProtocolRec rec;
  EXPECT_FALSE(LoadProtocol("HAAS", &rec));  // the table is not open
  ASSERT_TRUE(NCTransfer::LoadProtocolTable());
  ASSERT_TRUE(LoadProtocol("FADAL", &rec));  // defaults under the name
  NCTransfer::ProtocolRecord stored;
  NCTransfer::SetProtocolName(stored, "FADAL");
  ASSERT_TRUE(NCTransfer::LoadProtocol(&stored));
  EXPECT_EQ(+stored.port, 1);
  rec.SetName("HAAS");
  EXPECT_TRUE(StoreProtocol(rec, false));
  EXPECT_EQ(NCTransfer::FindProtocol("HAAS"), 0);
  NCTransfer::ProtocolRecord haas;
  NCTransfer::SetProtocolName(haas, "HAAS");
  ASSERT_TRUE(NCTransfer::LoadProtocol(&haas));
  EXPECT_EQ(+haas.port, 1);  // FADAL's settings, stored under the new name
  EXPECT_EQ(+haas.baud, 6);
  rec.SetName("A,B");
  EXPECT_FALSE(StoreProtocol(rec, false));
  DeleteProtocol("HAAS");
  EXPECT_EQ(NCTransfer::CountProtocols(), 0);
  NCTransfer::SaveProtocolTable();
  EXPECT_FALSE(weHaveValidProtocol());  // a header alone
  std::ofstream(user_ + "Protocol.txt") << std::string(31, 'p');
  EXPECT_TRUE(weHaveValidProtocol());
}

}  // namespace
