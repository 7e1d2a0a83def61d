/*
 * Checks that layers are created by their type name, that the first class registered under a name
 * wins and that unknown names give null. Registering builds a short-lived probe to ask for its
 * name, so a live count kept by the test layers shows whether probes and created layers are
 * released.
 */
#include <gtest/gtest.h>

#include "interface/layer/uilayertyperegistry.h"
#include "support/fakelayer.h"

#include <memory>

namespace {

int liveLayers = 0;

// Counts live instances, so that a probe or a created layer released through
// the base shows up.
class CountedLayer : public krztest::FakeLayer
{
public:
    CountedLayer() { liveLayers++; }
    ~CountedLayer() override { liveLayers--; }
};

class Ocean : public CountedLayer
{
public:
    QString layertypeName() override { return "OceanLayer"; }
};

// Another class that claims the same name.
class OtherOcean : public CountedLayer
{
public:
    QString layertypeName() override { return "OceanLayer"; }
};

} // namespace

TEST(UILayerTypeRegistry, RegistersByTypeNameAndKeepsTheFirstClass)
{
    UILayerTypeRegistry registry;
    registry.registerModel<Ocean>();
    registry.registerModel<OtherOcean>();
    EXPECT_EQ(liveLayers, 0) << "the probe instances are released";
    EXPECT_TRUE(registry.isRegistered("OceanLayer"));

    std::unique_ptr<UILayer> made(registry.create("OceanLayer"));
    ASSERT_NE(made, nullptr);
    // Both classes report the same type name, so only the dynamic type tells which one was built.
    EXPECT_NE(dynamic_cast<Ocean *>(made.get()), nullptr) << "a later class of the same name does not replace";
    EXPECT_FALSE(made->IsLayerSaveAble()) << "a default-constructed layer, restored later";
    made.reset();
    EXPECT_EQ(liveLayers, 0) << "released through the base";

    // Near misses that must not match: another case, no name, a name never registered, and the C++
    // class name, which isn't the key.
    for (const char *name : {"oceanlayer", "", "SkyLayer", "Ocean"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(registry.isRegistered(name));
        EXPECT_EQ(registry.create(name), nullptr);
    }
}
