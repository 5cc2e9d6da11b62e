/*
 * Checks a detached Ed25519 signature over a buffer in memory. decodePublicKey turns the key's
 * base64 text into the raw bytes that verify takes, and each failure, from bad base64 to an
 * OpenSSL error, ends as nullopt or false.
 */
#include "host/update_signature.h"

#include <memory>
#include <openssl/evp.h>

namespace osvara::host {

std::optional<QByteArray> UpdateSignature::decodePublicKey(const QString &base64)
{
    // Without the abort option Qt skips invalid characters, and damaged text could still decode to
    // 32 bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return decoded.decoded;
}

bool UpdateSignature::verify(const QByteArray &publicKey, const QByteArray &data,
                             const QString &signatureBase64)
{
    if (publicKey.size() != 32)
        return false;
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL rejects a
    // digest for this key type.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 works only in this one-shot form, with no update steps. A mismatch gives 0 and an
    // error may be negative, so only a result of exactly 1 counts.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
                            std::size_t(signature.decoded.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()),
                            std::size_t(data.size())) == 1;
}

} // namespace osvara::host
