#include "formats/pkcs8.h"

#include <algorithm>
#include <cstring>

#include <openssl/err.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "GOST_34_10_2001.h"
#include "GOST_34_10_2012.h"
#include "formats/ossl.h"

namespace formats {

namespace {

// TC26 256-bit paramSets B, C and D are the CryptoPro-A, -B and -C curves
// under new names (R 1323565.1.024-2019); paramSetA (twisted Edwards) and
// the 512-bit paramSetC are curves the library does not have.
const CurveInfo kCurves[] = {
    {"1.2.643.2.2.35.1", "A", "CryptoPro-A", 1, false, true},
    {"1.2.643.2.2.35.2", "B", "CryptoPro-B", 2, false, true},
    {"1.2.643.2.2.35.3", "C", "CryptoPro-C", 3, false, true},
    {"1.2.643.2.2.36.0", "XA", "CryptoPro-XchA", 1, false, true},
    {"1.2.643.2.2.36.1", "XB", "CryptoPro-XchB", 3, false, true},
    {"1.2.643.2.2.35.0", "test", "GOST R 34.10-2001 test curve", 0, false, true},
    {"1.2.643.7.1.2.1.1.2", "TC26-256-B", "TC26 256-bit paramSetB", 1, false, true},
    {"1.2.643.7.1.2.1.1.3", "TC26-256-C", "TC26 256-bit paramSetC", 2, false, true},
    {"1.2.643.7.1.2.1.1.4", "TC26-256-D", "TC26 256-bit paramSetD", 3, false, true},
    {"1.2.643.7.1.2.1.2.1", "512A", "TC26 512-bit paramSetA", 1, true, true},
    {"1.2.643.7.1.2.1.2.2", "512B", "TC26 512-bit paramSetB", 2, true, true},
    {"1.2.643.7.1.2.1.2.0", "512test", "GOST R 34.10-2012 512-bit test curve", 0, true, true},
    {"1.2.643.7.1.2.1.1.1", "TC26-256-A", "TC26 256-bit paramSetA", 0, false, false},
    {"1.2.643.7.1.2.1.2.3", "512C", "TC26 512-bit paramSetC", 0, true, false},
};

struct AlgInfo {
    const char* oid;
    Gen gen;
};
// Signature OIDs first; the 2001 DH and 2012 agreement OIDs are read, never
// written (the engine refuses the agreement ones).
const AlgInfo kAlgs[] = {{"1.2.643.2.2.19", Gen::gost2001},         {"1.2.643.7.1.1.1.1", Gen::gost2012_256},
                         {"1.2.643.7.1.1.1.2", Gen::gost2012_512},  {"1.2.643.2.2.98", Gen::gost2001},
                         {"1.2.643.7.1.1.6.1", Gen::gost2012_256},  {"1.2.643.7.1.1.6.2", Gen::gost2012_512}};

template <unsigned N>
type_uN<N>* as(unsigned char* p) {
    return reinterpret_cast<type_uN<N>*>(p);
}

// The parameter-set OIDs of a GOST AlgorithmIdentifier: {curve[, digest[, cipher]]}.
std::vector<std::string> gost_params(const X509_ALGOR* alg, std::string& alg_oid) {
    Bytes der = alg_params(alg, alg_oid);
    if (der.empty()) throw Error("GOST key without its parameter sets");
    const unsigned char *p = der.data(), *end = p + der.size();
    Tlv seq = tlv_at(p, end, "key parameters");
    std::vector<std::string> out;
    for (const Tlv& t : tlv_children(seq, "key parameters")) out.push_back(tlv_oid(t, "key parameters"));
    if (out.empty()) throw Error("GOST key without a curve");
    return out;
}

}  // namespace

const CurveInfo* find_curve(const std::string& n) {
    for (const CurveInfo& c : kCurves)
        if (n == c.oid || n == c.name) return &c;
    return nullptr;
}

const CurveInfo& curve_by_oid(const std::string& oid) {
    const CurveInfo* c = find_curve(oid);
    if (!c) throw Error("unknown curve " + oid);
    if (!c->supported) throw Error(std::string("the ") + c->title + " curve (" + c->oid + ") is not supported", kRefused);
    return *c;
}

Gen gen_of_alg(const std::string& oid) {
    for (const AlgInfo& a : kAlgs)
        if (oid == a.oid) return a.gen;
    throw Error("not a GOST R 34.10 key (algorithm " + oid + ")");
}

const char* sign_alg_oid(Gen g) {
    for (const AlgInfo& a : kAlgs)
        if (a.gen == g) return a.oid;
    return "";
}

const char* digest_oid(Gen g) {
    return g == Gen::gost2001 ? "1.2.643.2.2.30.1" : g == Gen::gost2012_256 ? "1.2.643.7.1.1.2.2" : "1.2.643.7.1.1.2.3";
}

const char* gen_name(Gen g) {
    return g == Gen::gost2001 ? "gost2001" : g == Gen::gost2012_256 ? "gost2012_256" : "gost2012_512";
}

void check_key(const PrivateKey& k) {
    const CurveInfo& c = k.curve();
    if (c.is512 != (k.gen == Gen::gost2012_512))
        throw Error(std::string(gen_name(k.gen)) + " key on the " + c.title + " curve");
    if (k.d.size() != k.width()) throw Error("private key of unexpected length");
    // A zero key shows as the point at infinity in public_key(): the key's
    // own octets are never branched on.
}

PrivateKey pkcs8_decode(const unsigned char* der, size_t n) {
    const unsigned char* p = der;
    Own<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> p8(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(n)));
    if (!p8 || p != der + n) throw Error("not a PKCS#8 private key");
    const unsigned char* pk = nullptr;
    int pklen = 0;
    const X509_ALGOR* alg = nullptr;
    PKCS8_pkey_get0(nullptr, &pk, &pklen, &alg, p8.get());
    PrivateKey k;
    std::string alg_oid;
    std::vector<std::string> params = gost_params(alg, alg_oid);
    k.gen = gen_of_alg(alg_oid);
    k.curve_oid = params[0];
    if (params.size() > 1) k.digest = params[1];
    size_t w = k.width();
    if (static_cast<size_t>(pklen) == w) {
        k.d.assign(pk, pk + w);
    } else {
        const unsigned char* q = pk;
        Tlv in = tlv_at(q, pk + pklen, "private key");
        if (q != pk + pklen) throw Error("private key: trailing bytes");
        if (in.is(V_ASN1_OCTET_STRING) && static_cast<size_t>(in.len) == w) {
            k.d.assign(in.p, in.end());
        } else if (in.is(V_ASN1_INTEGER) && in.len > 0 && static_cast<size_t>(in.len) <= w + 1) {
            // Big-endian, at most one leading sign octet; no branch on the
            // key's own octets (only on the public length).
            size_t len = static_cast<size_t>(in.len), extra = len > w ? len - w : 0;
            unsigned char high = in.p[0] & 0x80;
            for (size_t i = 0; i < extra; ++i) high |= in.p[i];
            if (high) throw Error("private key longer than its curve, or negative");
            k.d.assign(w, 0);
            std::reverse_copy(in.p + extra, in.end(), k.d.begin());
        } else {
            throw Error("private key of unexpected form or length");
        }
    }
    check_key(k);
    return k;
}

bool pkcs8_detect(const Bytes& f) {
    static const char kPem[] = "-----BEGIN PRIVATE KEY-----";
    static const char kEnc[] = "-----BEGIN ENCRYPTED PRIVATE KEY-----";
    auto has = [&](const char* s) { return std::search(f.begin(), f.end(), s, s + std::strlen(s)) != f.end(); };
    if (has(kEnc)) throw Error("encrypted PKCS#8: decrypt it first (openssl pkey -engine gost)", kRefused);
    if (has(kPem)) return true;
    const unsigned char* p = f.data();
    Own<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> p8(
        f.empty() ? nullptr : d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(f.size())));
    return p8 && p == f.data() + f.size();
}

PrivateKey pkcs8_load(const Bytes& f) {
    std::vector<Bytes> blocks = pem_decode_all(f, "PRIVATE KEY");
    if (blocks.empty()) return pkcs8_decode(f.data(), f.size());
    Secret der = blocks[0];
    for (Bytes& b : blocks) wipe(b);
    return pkcs8_decode(der.data(), der.size());
}

Secret pkcs8_encode(const PrivateKey& k) {
    check_key(k);
    Own<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> p8(PKCS8_PRIV_KEY_INFO_new());
    Own<ASN1_OBJECT, ASN1_OBJECT_free> curve(oid_obj(k.curve_oid.c_str())), dig(oid_obj(digest_oid(k.gen)));
    // {curve, digest} as the engine writes it.
    int n1 = i2d_ASN1_OBJECT(curve.get(), nullptr), n2 = i2d_ASN1_OBJECT(dig.get(), nullptr);
    Bytes params(static_cast<size_t>(n1 + n2) + 2);
    params[0] = 0x30;
    params[1] = static_cast<unsigned char>(n1 + n2);
    unsigned char* w = params.data() + 2;
    i2d_ASN1_OBJECT(curve.get(), &w);
    i2d_ASN1_OBJECT(dig.get(), &w);
    ASN1_STRING* ps = ASN1_STRING_new();
    ASN1_STRING_set(ps, params.data(), static_cast<int>(params.size()));
    unsigned char* raw = static_cast<unsigned char*>(OPENSSL_malloc(k.d.size()));
    if (!p8 || !ps || !raw) throw Error("out of memory", kInvalid);
    std::copy(k.d.begin(), k.d.end(), raw);
    // PKCS8_pkey_set0 takes raw and ps; the structure clears its key on free.
    if (!PKCS8_pkey_set0(p8.get(), oid_obj(sign_alg_oid(k.gen)), 0, V_ASN1_SEQUENCE, ps, raw,
                         static_cast<int>(k.d.size())))
        throw Error("cannot build the PKCS#8 key", kInvalid);
    int len = i2d_PKCS8_PRIV_KEY_INFO(p8.get(), nullptr);
    Secret out(static_cast<size_t>(len > 0 ? len : 0));
    unsigned char* o = out.data();
    if (len <= 0 || i2d_PKCS8_PRIV_KEY_INFO(p8.get(), &o) != len) throw Error("cannot encode the PKCS#8 key", kInvalid);
    return out;
}

Secret pkcs8_pem(const PrivateKey& k) {
    Secret der = pkcs8_encode(k);
    std::string pem = pem_encode("PRIVATE KEY", der);
    Secret out(pem.begin(), pem.end());
    wipe(pem.data(), pem.size());
    return out;
}

Bytes public_key(const PrivateKey& k) {
    const CurveInfo& c = k.curve();
    Secret d = k.d;
    Bytes q(2 * k.width());
    if (c.is512) GOST_34_10_2012_512_gen_open_key(as<64>(d.data()), as<128>(q.data()), c.sel);
    else GOST_34_10_2001_gen_open_key(as<32>(d.data()), as<64>(q.data()), c.sel);
    if (q == Bytes(q.size(), 0)) throw Error("the private key is zero or a multiple of the curve order");
    return q;
}

CertKey cert_key(const Bytes& cert) {
    const unsigned char* p = cert.data();
    Own<X509, X509_free> x(d2i_X509(nullptr, &p, static_cast<long>(cert.size())));
    if (!x) throw Error("not a DER X.509 certificate");
    const unsigned char* pk = nullptr;
    int pklen = 0;
    X509_ALGOR* alg = nullptr;
    if (!X509_PUBKEY_get0_param(nullptr, &pk, &pklen, &alg, X509_get_X509_PUBKEY(x.get())))
        throw Error("certificate without a public key");
    CertKey out;
    std::string alg_oid;
    std::vector<std::string> params = gost_params(alg, alg_oid);
    out.gen = gen_of_alg(alg_oid);
    out.curve_oid = params[0];
    const unsigned char* q = pk;
    Tlv in = tlv_at(q, pk + pklen, "certificate public key");
    size_t w = out.gen == Gen::gost2012_512 ? 64 : 32;
    if (!in.is(V_ASN1_OCTET_STRING) || static_cast<size_t>(in.len) != 2 * w)
        throw Error("certificate public key of unexpected form");
    out.q = in.value();
    return out;
}

void check_against_cert(const PrivateKey& k, const Bytes& cert) {
    CertKey ck = cert_key(cert);
    const CurveInfo &a = k.curve(), &b = curve_by_oid(ck.curve_oid);
    if (a.is512 != b.is512 || a.sel != b.sel || public_key(k) != ck.q)
        throw Error("the private key does not match the certificate's public key", kWrongPassword);
}

std::string pem_encode(const char* label, const Bytes& der) {
    Own<BIO, BIO_free_all> bio(BIO_new(BIO_s_secmem()));
    if (!bio || PEM_write_bio(bio.get(), label, "", der.data(), static_cast<long>(der.size())) <= 0)
        throw Error("cannot write PEM", kInvalid);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(n));
}

std::vector<Bytes> pem_decode_all(const Bytes& text, const char* label) {
    std::vector<Bytes> out;
    Own<BIO, BIO_free_all> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    for (;;) {
        char *name = nullptr, *header = nullptr;
        unsigned char* data = nullptr;
        long len = 0;
        if (!PEM_read_bio_ex(bio.get(), &name, &header, &data, &len, PEM_FLAG_SECURE | PEM_FLAG_ONLY_B64)) break;
        if (std::strcmp(name, label) == 0) out.emplace_back(data, data + len);
        OPENSSL_secure_clear_free(data, static_cast<size_t>(len));
        OPENSSL_secure_free(name);
        OPENSSL_secure_free(header);
    }
    ERR_clear_error();
    return out;
}

}  // namespace formats
