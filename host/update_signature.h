#pragma once
// Ed25519 verification of downloaded update packages (OpenSSL).
#include <QByteArray>
#include <QString>
#include <optional>

namespace osvara::host {

class UpdateSignature {
public:
    // The public key from its base64 text: exactly 32 bytes; none for anything else.
    static std::optional<QByteArray> decodePublicKey(const QString &base64);
    // Whether the signature (64 bytes, base64) of the data verifies with the 32-byte public key.
    static bool verify(const QByteArray &publicKey, const QByteArray &data, const QString &signatureBase64);
};

} // namespace osvara::host
