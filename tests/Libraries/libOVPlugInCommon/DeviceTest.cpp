// Sharing physical connections between plug-ins through a device.
#include "OrvaneSDK/OVHwDevice.h"

#include <gtest/gtest.h>

using namespace OrvaneSDK;

namespace {

// Takes the place of a real connection type in OVHwDeviceT. Open only counts the call and returns
// openResult, so a test can force a failure and see how often the device really opened or closed
// the connection.
struct FakePhy {
  unsigned id;
  int openResult = 0;
  int opens = 0, closes = 0;
  int Open() {
    ++opens;
    return openResult;
  }
  void Close() { ++closes; }
  unsigned GetID() const { return id; }
  // Objects with the same id compare equal, so a{5} and aEqual{5} count as one connection although
  // they are two objects.
  bool operator==(const FakePhy& o) const { return this == &o || id == o.id; }
};

class FakeDevice : public OVHwDeviceT<FakePhy> {
 public:
  // When set, OnOpenedConnection turns down a connection whose own Open has already succeeded.
  bool refuse = false;
  int GetPlugInID() const override { return 3999; }
  bool OnOpenedConnection(FakePhy&) override { return !refuse; }
};

// Both users below return plug-in ID 1 and still count as two, so the device tells users apart by
// object and not by this ID.
class User : public OVSdkBase {
 public:
  int GetPlugInID() const override { return 1; }
};

TEST(HwDevice, SharedConnectionOpensOnceAndClosesPerUser) {
  FakeDevice dev;
  User u1, u2;
  FakePhy a{5}, aEqual{5};
  int i1 = dev.Open(u1, a, true);
  int i2 = dev.Open(u2, aEqual, true);
  EXPECT_EQ(i1, 0);
  EXPECT_EQ(i2, i1);
  // The sum covers both objects: the second Open joined the record of the first and left aEqual
  // unopened.
  EXPECT_EQ(a.opens + aEqual.opens, 1);
  ASSERT_EQ(dev.GetOpenConnections().size(), 1u);
  EXPECT_EQ(dev.GetOpenConnections()[0]->m_Users.size(), 2u);

  EXPECT_FALSE(dev.Close(i1, u1, true));  // the second user keeps it, and keeps it open
  EXPECT_EQ(a.closes, 0);
  EXPECT_TRUE(dev.Close(i1, u2, true));
  EXPECT_EQ(a.closes, 1);
  EXPECT_TRUE(dev.GetOpenConnections().empty());
  EXPECT_FALSE(dev.Close(i1, u2, true));  // no record with that index: nothing closed
  EXPECT_EQ(a.closes, 1);
}

// The first record was opened with false as its last argument. The second Open passes true for the
// very same object, yet gets its own record at index 1 and a second physical open.
TEST(HwDevice, UnshareableRecordsAreNeverJoined) {
  FakeDevice dev;
  User u1, u2;
  FakePhy a{5};
  EXPECT_EQ(dev.Open(u1, a, false), 0);
  EXPECT_EQ(dev.Open(u2, a, true), 1);
  EXPECT_EQ(a.opens, 2);
  EXPECT_EQ(dev.GetOpenConnections().size(), 2u);
}

// Open returns -1 for two reasons. A failing connection passes its own result on to
// GetLastOpenResult, here 5; a refusal by the device gives -11. Neither leaves a record behind.
TEST(HwDevice, FailedAndRefusedOpens) {
  FakeDevice dev;
  User u;
  FakePhy bad{1};
  bad.openResult = 5;
  EXPECT_EQ(dev.Open(u, bad, true), -1);
  EXPECT_EQ(dev.GetLastOpenResult(), 5);
  EXPECT_TRUE(dev.GetOpenConnections().empty());

  FakePhy ok{2};
  dev.refuse = true;
  EXPECT_EQ(dev.Open(u, ok, true), -1);
  // The refusal comes after the physical open, so the device has to close the connection again.
  EXPECT_EQ(ok.closes, 1);
  EXPECT_EQ(dev.GetLastOpenResult(), -11);
  EXPECT_TRUE(dev.GetOpenConnections().empty());
}

TEST(HwDevice, CloseAllClosesEachConnectionOnceAndEmptiesTheList) {
  FakeDevice dev;
  User u1, u2, u3;
  FakePhy a{7};
  dev.Open(u1, a, true);
  dev.Open(u2, a, true);
  dev.Open(u3, a, true);
  dev.CloseAllConnections();
  EXPECT_EQ(a.closes, 1);
  EXPECT_TRUE(dev.GetOpenConnections().empty());
  EXPECT_EQ(dev.FindOpenConnectionIndex(7), -1);
}

// An index from Open keeps naming its connection after a record before it was erased, and a
// new record never takes the index of one still open.
TEST(HwDevice, IndicesStayWithTheirConnections) {
  FakeDevice dev;
  User u;
  FakePhy a{1}, b{2}, c{3}, d{4};
  int ia = dev.Open(u, a, false), ib = dev.Open(u, b, false), ic = dev.Open(u, c, false);
  EXPECT_EQ(ia, 0);
  EXPECT_EQ(ib, 1);
  EXPECT_EQ(ic, 2);
  // Erasing b leaves two records and moves c from position 2 to 1. If indices were list positions,
  // ic would now miss c, and the next record would be given 2, the value ic already holds.
  EXPECT_TRUE(dev.Close(ib, u, true));
  int id = dev.Open(u, d, false);
  EXPECT_NE(id, ic);
  EXPECT_EQ(dev.GetOpenConnectionPtr(ic), &c);
  EXPECT_EQ(dev.GetOpenConnectionPtr(id), &d);
  EXPECT_EQ(dev.FindOpenConnectionIndex(3), ic);
  EXPECT_EQ(dev.FindOpenConnectionPtr(4), &d);
  EXPECT_EQ(dev.FindOpenConnectionIndex(99), -1);
  EXPECT_TRUE(dev.Close(ic, u, true));
  EXPECT_EQ(c.closes, 1);
  EXPECT_EQ(d.closes, 0);
}

TEST(HwDevice, ModelsPortsAndDefaults) {
  FakeDevice dev;
  OVHwBaseModel* m = dev.CreateHwModelObject(3051, 3100, "Pad");
  m->AddPort(new OVHwPort(0, "A", 8, OVHwPort::kInput));
  m->AddPort(new OVHwPort(1, "B", 8, OVHwPort::kOutput | OVHwPort::kSetUpForOutput));
  dev.AddModel(m);
  EXPECT_EQ(dev.GetModelPtrByID(3051), m);
  EXPECT_EQ(dev.GetModelPtrByIndex(1), nullptr);
  EXPECT_EQ(m->GetNumberOfPorts(), 2u);
  // The position counts only ports that match the mask. With 0x102 that is B alone, so position 0
  // gives B and position 1 gives null; a mask of 0 filters nothing, so position 1 is B again.
  EXPECT_EQ(m->EnumeratePorts(0, 0x102)->GetName(), "B");
  EXPECT_EQ(m->EnumeratePorts(1, 0x102), nullptr);
  EXPECT_EQ(m->EnumeratePorts(1, 0)->GetName(), "B");
  EXPECT_EQ(m->GetPortByIndex(0)->GetLineName(8), "");
  EXPECT_FALSE(dev.HasSetupDialog(3051));
  EXPECT_EQ(dev.GetPreferredDigitalOutputModelPtr(), nullptr);
  EXPECT_TRUE(dev.SetPreferredDigitalOutputModelPtr(3051u, true));
  EXPECT_FALSE(dev.SetPreferredDigitalOutputModelPtr(3051u, true));  // one is set already
  EXPECT_FALSE(dev.SetPreferredDigitalInputModelPtr(1u, false));     // no such model
  dev.SetDeviceUsageInfo(3051, 1, "", 1);
  // Ending the experiment also drops the usage entry added just above, so it does not carry over
  // into the next run.
  EXPECT_EQ(dev.OnEndExperiment(), 0);
  EXPECT_TRUE(dev.GetDeviceUsageInfo().empty());
}

}  // namespace
