/*
 * Drives the biometric lock through its outcomes with a scripted sensor in place of real hardware.
 * The fake is put into the shared QentFingerPrint instance before each test and taken out
 * afterwards; the tests change its answers and then check the returned message, the recorded
 * prompts and what was written. Settings are looked for in QentStorage and credentials in the
 * keychain of the session environment.
 */
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "session_env.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using session::BiometricAuthType;
using session::BiometricKind;
using session::QentFingerPrint;

namespace {

// Sensors for tests: what the machine reports and what the prompt answers.
class FakeLocalAuthentication : public session::LocalAuthentication {
public:
    bool canCheckBiometrics() override { return available; }
    bool isDeviceSupported() override { return available; }
    QList<BiometricKind> availableBiometrics() override { return enrolled; }
    // Notes the prompt before answering, so tests can tell whether the user would have been asked
    // at all. The answer is ready at once and follows the flag as it stands at the call.
    core::Future<core::Expected<bool, QString>> authenticate(const QString &reason) override
    {
        prompts << reason;
        return core::Future<core::Expected<bool, QString>>::ready(passes);
    }
    bool available = true;
    bool passes = true;
    QList<BiometricKind> enrolled{BiometricKind::fingerprint};
    QStringList prompts;
};

class QentFingerPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_unique<test::SessionEnv>();
        fake = std::make_shared<FakeLocalAuthentication>();
        // The service is a single shared instance, so the fake is installed anew for each test and
        // kept here as well to change its answers.
        service().setLocalAuthentication(fake);
    }
    void TearDown() override
    {
        // Puts the sensorless implementation back, so that the fake does not stay in the shared
        // instance for whatever runs next.
        service().setLocalAuthentication(std::make_shared<session::UnavailableLocalAuthentication>());
        env.reset();
    }
    static QentFingerPrint &service() { return QentFingerPrint::instance(); }
    std::unique_ptr<test::SessionEnv> env;
    std::shared_ptr<FakeLocalAuthentication> fake;
};

TEST_F(QentFingerPrintTest, ThisMachineHasNoBiometricsAndEnablingWritesNothing)
{
    // Replaces the fake from SetUp, whose sensor would report itself as available.
    service().setLocalAuthentication(std::make_shared<session::UnavailableLocalAuthentication>());
    EXPECT_FALSE(service().isBiometricAvailable());
    const auto r = test::settle(service().enableBiometric());
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.message, u"Biometric authentication is not available on this device"_s);
    // Checks all storage keys, so a setting written under another scope would be noticed too.
    EXPECT_TRUE(core::QentStorage::instance().keys().isEmpty());
}

TEST_F(QentFingerPrintTest, EnablingNeedsEnrolmentAndAPassedPrompt)
{
    // The sensor stays available here, which gets past the first check and lets the missing
    // enrolment decide the message.
    fake->enrolled.clear();
    EXPECT_EQ(test::settle(service().enableBiometric()).message,
              u"No biometric methods are enrolled on this device"_s);
    fake->enrolled = {BiometricKind::face};
    // A face is enrolled now, so the failure comes from the prompt, and nothing may be left
    // switched on by it.
    fake->passes = false;
    EXPECT_EQ(test::settle(service().enableBiometric()).message, u"Authentication failed"_s);
    EXPECT_FALSE(service().isBiometricEnabled());
    fake->passes = true;
    const auto ok = test::settle(service().enableBiometric());
    EXPECT_TRUE(ok.isSuccess);
    EXPECT_EQ(ok.message, u"General biometric authentication enabled successfully"_s);
    EXPECT_TRUE(service().isBiometricEnabled());
    EXPECT_EQ(fake->prompts.last(), u"Enable biometric lock for Osvara"_s);
}

TEST_F(QentFingerPrintTest, AuthenticatingWhileOffPromptsNothing)
{
    const auto r = test::settle(service().authenticateWithBiometric());
    EXPECT_EQ(r.message, u"General biometric authentication is not enabled"_s);
    // Being switched off has to be found out before the sensor is asked. The fake would have
    // passed the prompt.
    EXPECT_TRUE(fake->prompts.isEmpty());
}

TEST_F(QentFingerPrintTest, SettingsReadLenientlyAndBrokenTextMeansOff)
{
    const auto s = session::BiometricSettings::fromJson(
        QJsonDocument::fromJson(R"({"isEnabled":true,"supportedTypes":["BiometricType.face","nonsense"]})")
            .object());
    // "BiometricType.face" is read as face, while the unknown "nonsense" becomes fingerprint and
    // is not dropped, so two entries stay two.
    EXPECT_EQ(s.supportedTypes, (QList<BiometricKind>{BiometricKind::face, BiometricKind::fingerprint}));
    // Stored text that cannot be parsed must read as switched off and not as an error.
    core::QentStorage::instance().store(QentFingerPrint::settingsKey(BiometricAuthType::general), u"{nope"_s);
    EXPECT_FALSE(service().isBiometricEnabled());
}

TEST_F(QentFingerPrintTest, DisablingAllRemovesSettingsAndCredentialsOfEveryScope)
{
    // Fills both places for each scope: settings in storage and credentials in the keychain.
    // Clearing just one place or scope would leave something for the checks below.
    for (auto t : {BiometricAuthType::login, BiometricAuthType::pin, BiometricAuthType::general}) {
        core::QentStorage::instance().store(QentFingerPrint::settingsKey(t), u"{\"isEnabled\":true}"_s);
        (void)env->keychain->write(QentFingerPrint::credentialsKey(t), u"{}"_s);
    }
    const auto r = test::settle(service().disableAllBiometrics());
    EXPECT_TRUE(r.isSuccess);
    EXPECT_EQ(r.message, u"All biometric authentication disabled successfully"_s);
    EXPECT_TRUE(core::QentStorage::instance().keys().isEmpty());
    EXPECT_TRUE(env->keychain->values().isEmpty());
    EXPECT_TRUE(test::settle(service().disableBiometric(BiometricAuthType::pin)).isSuccess); // never enabled
}

TEST_F(QentFingerPrintTest, StatusTextForLogs)
{
    const auto status = test::settle(service().getBiometricStatus());
    // The whole text is compared. The lock is off although the sensor is available, so this also
    // shows the two flags are reported separately.
    EXPECT_EQ(
        status.toString(),
        u"FingerprintStatus(isEnabled: false, isAvailable: true, availableBiometrics: [BiometricType.fingerprint], hasStoredCredentials: false)"_s);
}

} // namespace
