/*
 * Runs SceneGraphDefaults::apply() from several starting states of QSG_ATLAS_WIDTH and
 * QSG_ATLAS_HEIGHT and checks what both hold afterwards. An unset or empty variable must come out
 * as 512, while one with a value keeps it, each judged apart from the other. The environment
 * belongs to the whole process, so the fixture saves both variables before a case and puts them
 * back after it.
 */
#include "host/scene_graph_defaults.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

using osvara::host::SceneGraphDefaults;

namespace {

struct AtlasCase {
    const char *name;
    std::optional<QByteArray> width; // as the user left it; nullopt: unset
    std::optional<QByteArray> height;
    QByteArray expectedWidth;
    QByteArray expectedHeight;
};

void setOrUnset(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

class AtlasSize : public testing::TestWithParam<AtlasCase> {
protected:
    void SetUp() override
    {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so the
        // separate check is what lets TearDown restore the right state.
        _width = qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") ? std::optional(qgetenv("QSG_ATLAS_WIDTH"))
                                                              : std::nullopt;
        _height = qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT") ? std::optional(qgetenv("QSG_ATLAS_HEIGHT"))
                                                                : std::nullopt;
    }
    void TearDown() override
    {
        setOrUnset("QSG_ATLAS_WIDTH", _width);
        setOrUnset("QSG_ATLAS_HEIGHT", _height);
    }

private:
    std::optional<QByteArray> _width;
    std::optional<QByteArray> _height;
};

TEST_P(AtlasSize, IsSetBeforeTheWindowUnlessTheUserSetIt)
{
    const AtlasCase &c = GetParam();
    setOrUnset("QSG_ATLAS_WIDTH", c.width);
    setOrUnset("QSG_ATLAS_HEIGHT", c.height);
    SceneGraphDefaults::apply();
    EXPECT_EQ(qgetenv("QSG_ATLAS_WIDTH"), c.expectedWidth);
    EXPECT_EQ(qgetenv("QSG_ATLAS_HEIGHT"), c.expectedHeight);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Environment, AtlasSize,
    testing::Values(AtlasCase{"Unset", std::nullopt, std::nullopt, "512", "512"},
                    AtlasCase{"Empty", QByteArray(), QByteArray(), "512", "512"},
                    AtlasCase{"WidthSet", QByteArray("2048"), std::nullopt, "2048", "512"},
                    AtlasCase{"HeightSet", std::nullopt, QByteArray("4096"), "512", "4096"},
                    AtlasCase{"BothSet", QByteArray("1024"), QByteArray("256"), "1024", "256"}),
    [](const testing::TestParamInfo<AtlasCase> &atlasCase) { return std::string(atlasCase.param.name); });

} // namespace
