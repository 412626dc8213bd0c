// Integration tests of the korvex program: they run the built binary the way
// a user does. Peers (OpenSSL's GOST engine, gostsum) are used live only when
// installed; committed fixtures from tests/vectors/tools cover the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "common/test_util.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string out, err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Cli : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        char tmpl[] = "/tmp/korvex-cli-test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string p(const std::string& name) const { return (dir / name).string(); }
    static std::string fixture(const std::string& name) { return std::string(KORVEX_VECTORS_DIR) + "/tools/" + name; }

    // Runs a shell command line in the test folder, with KORVEX as the program.
    Result sh(const std::string& cmd) const {
        std::string full = "cd " + quote(dir.string()) + " && KORVEX=" + quote(KORVEX_BIN) + "; " + cmd + " >" +
                           quote(p(".out")) + " 2>" + quote(p(".err"));
        int st = std::system(("bash -c " + quote(full)).c_str());
        Result r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, read(".out"), read(".err")};
        return r;
    }
    Result korvex(const std::string& args) const { return sh(quote(KORVEX_BIN) + " " + args); }

    std::string read(const std::string& name) const {
        std::ifstream in(p(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const std::string& data) const {
        std::ofstream(p(name), std::ios::binary) << data;
    }
    void copy_fixture(const std::string& name) const { fs::copy_file(fixture(name), dir / name); }
    static std::string read_fixture(const std::string& name) {
        kt::Bytes b = kt::load_file("tools/" + name);
        return std::string(b.begin(), b.end());
    }

    static bool have(const std::string& tool) {
        return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    static bool have_gost_openssl() {
        return std::system("OPENSSL_CONF=/dev/null openssl engine gost >/dev/null 2>&1") == 0;
    }
    // A seeded key pair, a self-signed certificate and a PKCS#15 container.
    void make_identity() const {
        ASSERT_EQ(korvex("keygen --curve A -o id.key --pub id.pub").code, 0);
        ASSERT_EQ(korvex("x509 selfsign --key id.key --subject 'CN=Test signer,O=Korvex,C=RU' -o id.crt").code, 0);
    }
};

const char* kPass = "--pass pass:secret";

TEST_F(Cli, EveryCommandHasHelp) {
    for (const char* c : {"hash", "hmac", "enc", "dec", "keygen", "sign", "verify", "x509", "cms", "pkcs15", "pkcs12",
                          "cryptopro", "key", "pfx", "demo"}) {
        Result r = korvex(std::string(c) + " --help");
        EXPECT_EQ(r.code, 0) << c;
        EXPECT_NE(r.out.find("usage: korvex"), std::string::npos) << c;
    }
    Result h = korvex("--help");
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("exit codes (every command):\n  0  done"), std::string::npos);
    EXPECT_NE(h.out.find("\n  5  refused"), std::string::npos);
    EXPECT_EQ(korvex("--version").out.rfind("korvex 0.", 0), 0u);
    // Usage errors: nothing on stdout, one line (or the usage) on stderr, exit 2.
    for (const char* bad : {"frobnicate", "", "cms", "cms frob x", "hash --bogus", "sign --hex x",
                            "x509 show", "x509 show a b", "pfx write --key k --cert c",
                            "x509 selfsign --key k --days 3x"}) {
        Result r = korvex(bad);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_NE(r.err, "") << bad;
    }
    EXPECT_NE(korvex("frobnicate").err.find("unknown command"), std::string::npos);
}

TEST_F(Cli, HashMatchesGost12sumOpensslAndGostsumFixtures) {
    for (auto f : {"abc.txt", "empty.txt", "pattern.bin"}) copy_fixture(f);
    // gost12sum's own output, byte for byte.
    auto text = [](const char* n) { return read_fixture(n); };
    EXPECT_EQ(korvex("hash abc.txt empty.txt pattern.bin").out, text("gost12sum.txt"));
    EXPECT_EQ(korvex("hash -a streebog512 abc.txt empty.txt pattern.bin").out, text("gost12sum-512.txt"));
    // openssl dgst -r prints the same order for all three.
    EXPECT_EQ(korvex("hash -a gost94 abc.txt pattern.bin").out,
              text("openssl-md_gost94.txt").substr(0, 73) + text("openssl-md_gost94.txt").substr(73 + 75));
    // GOST R 34.11-94 of the empty message: H = f(f(0, 0), 0), as Nettle and
    // Botan compute it; OpenSSL and gostsum give another value here.
    EXPECT_EQ(korvex("hash -a gost94 empty.txt").out, text("nettle-gost94-empty.txt").substr(0, 64) + " empty.txt\n");
    EXPECT_NE(text("openssl-md_gost94.txt").substr(73, 64), text("nettle-gost94-empty.txt").substr(0, 64));
    EXPECT_EQ(korvex("hash -a streebog256 abc.txt empty.txt pattern.bin").out, text("openssl-md_gost12_256.txt"));
    EXPECT_EQ(korvex("hash -a streebog512 abc.txt empty.txt pattern.bin").out, text("openssl-md_gost12_512.txt"));
    // stdin when no file is named.
    EXPECT_EQ(korvex("hash < abc.txt").out, text("gost12sum.txt").substr(0, 64) + " -\n");
}

TEST_F(Cli, HashCheckAcceptsGostsumAndGost12sumLists) {
    for (auto f : {"abc.txt", "empty.txt", "pattern.bin", "gostsum.txt", "gost12sum.txt", "gost12sum-512.txt"})
        copy_fixture(f);
    // gostsum's byte-reversed GOST R 34.11-94 digests, recognised with or without -a.
    for (const char* alg : {"-a gost94 ", ""}) {
        Result r = korvex(std::string("hash ") + alg + "--check gostsum.txt");
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "abc.txt: OK\npattern.bin: OK\n");
    }
    Result r;
    EXPECT_EQ(korvex("hash --check gost12sum.txt").code, 0);
    EXPECT_EQ(korvex("hash --check gost12sum-512.txt").code, 0);
    EXPECT_EQ(sh("$KORVEX hash -a gost94 abc.txt > mine.txt && $KORVEX hash -a gost94 --check mine.txt").code, 0);

    write("abc.txt", "abd");
    r = korvex("hash --check gost12sum.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("abc.txt: FAILED"), std::string::npos);
    fs::remove(dir / "empty.txt");
    EXPECT_NE(korvex("hash --check gost12sum.txt").out.find("empty.txt: FAILED open or read"), std::string::npos);
}

// The full 256-bit length from 2^29 octets on, as Nettle's gosthash94cp
// gives it (the library's 32-bit counter would wrap to zero here).
TEST_F(Cli, Gost94OfHalfAGibibyte) {
    EXPECT_EQ(sh("head -c 536870912 /dev/zero | $KORVEX hash -a gost94").out,
              "f94559aad96e46d1cf1b40657b8ad712963393c4a2fe9094f967f6f246d71254 -\n");
}

TEST_F(Cli, HashErrors) {
    Result r = korvex("hash missing.txt");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("missing.txt"), std::string::npos);
    EXPECT_NE(korvex("hash -a md5 x").code, 0);
    write("bad.txt", "zz not-a-digest\n");
    EXPECT_NE(korvex("hash --check bad.txt").code, 0);
}

TEST_F(Cli, HmacStreebog256OfRfc7836) {
    // RFC 7836, section 4.1.1 (HMAC_GOSTR3411_2012_256).
    kt::Bytes msg = kt::from_hex("0126bdb87800af214341456563780100");
    write("msg.bin", std::string(msg.begin(), msg.end()));
    Result r = korvex("hmac -a streebog256 --key 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f msg.bin");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "a1aa5f7de402d7b3d323f2991c8d4534013137010a83754fd0af6d7cd4922ed9 msg.bin\n");
    EXPECT_NE(korvex("hmac --key 0g msg.bin").code, 0);  // bad hex
}

TEST_F(Cli, CipherRoundTripsInEveryMode) {
    std::string key = "--key 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    for (int n : {0, 1, 7, 8, 9, 1000}) {
        std::string data(static_cast<size_t>(n), 'x');
        for (int i = 0; i < n; ++i) data[i] = static_cast<char>(i * 31 + 7);
        write("plain", data);
        for (const char* m : {"ecb", "ctr", "cfb", "cbc"}) {
            std::string iv = std::string(m) == "ecb" ? "" : " --iv 0102030405060708";
            ASSERT_EQ(korvex(std::string("enc -m ") + m + " " + key + iv + " -s Z -o ct --force plain").code, 0) << m;
            ASSERT_EQ(korvex(std::string("dec -m ") + m + " " + key + iv + " -s Z -o back --force ct").code, 0) << m;
            EXPECT_EQ(read("back"), data) << m << " " << n;
            if (n) { EXPECT_NE(read("ct"), data) << m; }
            size_t want = (std::string(m) == "ecb" || std::string(m) == "cbc") ? (n / 8 + 1) * 8 : n;
            EXPECT_EQ(read("ct").size(), want) << m;
        }
    }
}

TEST_F(Cli, MeshedCfbAndCtrMatchOpenSslGost89AndGost89Cnt) {
    copy_fixture("pattern.bin");
    copy_fixture("pattern.gost89");
    std::string key = kt::to_hex(kt::from_hex(read_fixture("cfb.key")));
    std::string iv = kt::to_hex(kt::from_hex(read_fixture("cfb.iv")));
    Result r = korvex("dec -m cfb --mesh --key " + key + " --iv " + iv + " -o out pattern.gost89");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read("out"), read("pattern.bin"));
    ASSERT_EQ(korvex("enc -m cfb --mesh --key " + key + " --iv " + iv + " -o again pattern.bin").code, 0);
    EXPECT_EQ(read("again"), read("pattern.gost89"));
    copy_fixture("pattern.gost89cnt");  // openssl enc -gost89-cnt
    ASSERT_EQ(korvex("dec -m ctr --mesh --key " + key + " --iv " + iv + " -o cnt pattern.gost89cnt").code, 0);
    EXPECT_EQ(read("cnt"), read("pattern.bin"));
}

TEST_F(Cli, CipherErrorsLeaveNoOutput) {
    write("plain", "hello");
    std::string key = "--key 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    EXPECT_NE(korvex("enc -m cbc --key 0011 plain").code, 0);                  // short key
    EXPECT_NE(korvex("enc -m xts " + key + " plain").code, 0);                 // unknown mode
    EXPECT_NE(korvex("enc -m cbc " + key + " -s Q plain").code, 0);            // unknown S-box
    EXPECT_NE(korvex("enc -m ctr " + key + " -o plain plain").code, 0);        // would overwrite its input
    EXPECT_EQ(read("plain"), "hello");
    // Outputs never replace an existing file without --force, nor a device,
    // folder or symbolic link (nor its target) at all; -o - is standard output.
    write("kept", "kept");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "kept", dir / "link");
    for (std::string out : {"kept", "folder", "link", "/dev/null"})
        EXPECT_EQ(korvex("enc -m ctr " + key + " -o " + out + " plain").code, 5) << out;
    EXPECT_EQ(korvex("enc -m ctr " + key + " -o link --force plain").code, 5);
    EXPECT_EQ(read("kept"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(korvex("enc -m ctr " + key + " -o kept --force plain").code, 0);
    EXPECT_EQ(read("kept").size(), 5u);
    EXPECT_EQ(korvex("enc -m ctr " + key + " -o - plain").out.size(), 5u);
    write("junk", std::string(16, 'j'));
    Result r = korvex("dec -m cbc " + key + " -o out junk");                       // padding cannot check out
    EXPECT_NE(r.code, 0);
    EXPECT_FALSE(fs::exists(dir / "out"));
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find("out."), std::string::npos);
}

TEST_F(Cli, SignAndVerifyOnEveryCurve) {
    write("doc", "a document");
    for (const char* c : {"A", "B", "C", "XA", "XB", "test", "512A", "512B"}) {
        ASSERT_EQ(korvex(std::string("keygen --curve ") + c + " -o k --pub k.pub --force").code, 0) << c;
        ASSERT_EQ(korvex("sign --key k -o sig --force doc").code, 0) << c;
        EXPECT_EQ(read("sig").size(), std::string(c).rfind("512", 0) == 0 ? 128u : 64u);
        Result r = korvex("verify --pub k.pub --sig sig doc");
        EXPECT_EQ(r.code, 0) << c << r.out << r.err;
        EXPECT_EQ(r.out, "valid\n");
        write("doc2", "a document!");
        r = korvex("verify --pub k.pub --sig sig doc2");
        EXPECT_EQ(r.code, 1) << c;
        EXPECT_EQ(r.out, "INVALID\n");
    }
    EXPECT_NE(korvex("keygen --curve D").code, 0);
    EXPECT_NE(korvex("verify --pub k.pub --sig 00 doc").code, 0);  // signature of the wrong length
}

TEST_F(Cli, VerifiesOpenSslSignaturesFromFixtures) {
    copy_fixture("doc.txt");
    for (auto [pem, sig] : {std::pair{"ossl-2001A.pem", "ossl-2001A.sig"}, std::pair{"ossl-512A.pem", "ossl-512A.sig"}}) {
        copy_fixture(pem);
        copy_fixture(sig);
        Result r = korvex(std::string("verify --key ") + pem + " --openssl --sig " + sig + " doc.txt");
        EXPECT_EQ(r.code, 0) << pem << r.out << r.err;
        write("doc2.txt", "tampered");
        EXPECT_EQ(korvex(std::string("verify --key ") + pem + " --openssl --sig " + sig + " doc2.txt").code, 1);
    }
}

TEST_F(Cli, SelfSignedCertificateShowsAndVerifies) {
    make_identity();
    Result r = korvex("x509 show id.crt");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("subject:    CN=Test signer, O=Korvex, C=RU"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("digitalSignature, nonRepudiation, keyEncipherment, keyCertSign"), std::string::npos);
    EXPECT_NE(r.out.find("CryptoPro-A"), std::string::npos);
    EXPECT_NE(r.out.find("signature:  valid"), std::string::npos);
    copy_fixture("ossl-2001A.crt");
    r = korvex("x509 show ossl-2001A.crt");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("CN=OpenSSL signer"), std::string::npos);
    EXPECT_EQ(korvex("x509 show id.crt --issuer ossl-2001A.crt").code, 1);  // not issued by it
    if (have_gost_openssl()) {
        EXPECT_EQ(sh("OPENSSL_CONF=/dev/null openssl x509 -engine gost -in id.crt -noout -text").code, 0);
        Result v = sh("OPENSSL_CONF=/dev/null openssl verify -engine gost -CAfile id.crt id.crt");
        EXPECT_NE(v.out.find("id.crt: OK"), std::string::npos) << v.out << v.err;
    }
    write("junk.crt", "not a certificate");
    EXPECT_NE(korvex("x509 show junk.crt").code, 0);
}

TEST_F(Cli, CmsSignAndVerify) {
    make_identity();
    write("doc", "Pay 100 roubles.");
    ASSERT_EQ(korvex("cms sign --key id.key --cert id.crt -o doc.p7s doc").code, 0);
    Result r = korvex("cms verify doc.p7s");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "signer: CN=Test signer, O=Korvex, C=RU\nsignature: valid\nsigner: not verified (no --CAfile given)\n");
    // Detached, without the certificate, with a user attribute (signingTime).
    std::string attr = "--attr 1.2.840.113549.1.9.5:" "Fw0yNjExMjIxMjAwMDBa";  // UTCTime 261122120000Z
    ASSERT_EQ(korvex("cms sign --key id.key --cert id.crt --detached --no-cert " + attr + " -o det.p7s doc").code, 0);
    EXPECT_NE(korvex("cms verify det.p7s").code, 0);  // neither content nor certificate
    EXPECT_EQ(korvex("cms verify --content doc --cert id.crt det.p7s").code, 0);
    write("other", "Pay 900 roubles.");
    r = korvex("cms verify --content other --cert id.crt det.p7s");
    EXPECT_EQ(r.code, 1);  // the signature still holds, the messageDigest does not
    EXPECT_NE(r.out.find("messageDigest: does not match"), std::string::npos);
    EXPECT_NE(r.out.find("INVALID"), std::string::npos);
    if (have_gost_openssl()) {
        for (auto [msg, extra] : {std::pair{"doc.p7s", ""}, std::pair{"det.p7s", " -content doc -certfile id.crt"}}) {
            Result v = sh(std::string("OPENSSL_CONF=/dev/null openssl cms -verify -engine gost -binary -inform DER -in ") +
                       msg + " -CAfile id.crt -out /dev/null" + extra);
            EXPECT_NE(v.err.find("Verification successful"), std::string::npos) << msg << v.err;
        }
    }
}

TEST_F(Cli, CmsVerifiesOpenSslMessages) {
    copy_fixture("ossl-cms.der");
    Result r = korvex("cms verify ossl-cms.der");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("signer: CN=OpenSSL signer, O=Peer, C=RU"), std::string::npos) << r.out;
    std::string m = read("ossl-cms.der");
    m[m.size() - 10] ^= 1;  // inside the signature
    write("bad.der", m);
    EXPECT_EQ(korvex("cms verify bad.der").code, 1);
    write("short.der", m.substr(0, 100));
    EXPECT_EQ(korvex("cms verify short.der").code, 4);
}

TEST_F(Cli, Pkcs15ContainersBothGenerations) {
    make_identity();
    write("doc", "text");
    for (std::string gen : {"", " --2012"}) {
        ASSERT_EQ(korvex("pkcs15 create --key id.key --force -o c.p15 " + std::string(kPass) + gen).code, 0) << gen;
        Result r = korvex("pkcs15 info c.p15");
        EXPECT_NE(r.out.find(gen.empty() ? "2001 generation" : "2012 generation"), std::string::npos) << r.out;
        EXPECT_EQ(korvex("pkcs15 read c.p15 -o back.key " + std::string(kPass)).code, 2);  // no curve: no guess
        r = korvex("pkcs15 read c.p15 --cert id.crt --force -o back.key " + std::string(kPass));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(read("back.key"), read("id.key"));
        EXPECT_EQ(korvex("pkcs15 read c.p15 --curve A --pass pass:wrong").code, 3) << gen;
        std::string before = read("c.p15");
        ASSERT_EQ(korvex("pkcs15 update c.p15 " + std::string(kPass)).code, 0);
        EXPECT_NE(read("c.p15"), before);
        ASSERT_EQ(korvex("pkcs15 read c.p15 --cert id.crt --force -o again.key " + std::string(kPass)).code, 0);
        EXPECT_EQ(read("again.key"), read("id.key"));
        EXPECT_EQ(korvex("cms sign --key c.p15 --cert id.crt --force -o d.p7s doc " + std::string(kPass)).code, 0);
        EXPECT_EQ(korvex("sign --key c.p15 --curve B --cert id.crt -o s doc " + std::string(kPass)).code, 2);
        EXPECT_EQ(korvex("cms verify d.p7s").code, 0);
        std::string c = read("c.p15");
        write("trunc.p15", c.substr(0, c.size() / 2));
        EXPECT_NE(korvex("pkcs15 read trunc.p15 " + std::string(kPass)).code, 0);
        // A flipped bit in the key object (IV, enciphered key) or the seal: refused, never another key.
        ASSERT_EQ(korvex("pkcs15 read c.p15 --curve A --force -o ref.key " + std::string(kPass)).code, 0);
        for (size_t at = c.size() - 260; at < c.size() - 112; at += 3) {
            write("flip.p15", c.substr(0, at) + char(c[at] ^ 1) + c.substr(at + 1));
            Result f = korvex("pkcs15 read flip.p15 --curve A --force -o flip.key " + std::string(kPass));
            EXPECT_TRUE(f.code == 3 || f.code == 4 || (f.code == 0 && read("flip.key") == read("ref.key"))) << gen << at;
        }
    }
    ASSERT_EQ(korvex("keygen --curve 512A -o k512").code, 0);
    ASSERT_EQ(korvex("pkcs15 create --key k512 -o c512.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("pkcs15 read c512.p15 --curve 512A -o k512.back " + std::string(kPass)).code, 0);
    EXPECT_EQ(read("k512.back"), read("k512"));
    // Passwords from a file and from the environment.
    write("pw", "secret\n");
    EXPECT_EQ(korvex("pkcs15 read c512.p15 --curve 512B --pass-file pw -o x").code, 0);
    EXPECT_EQ(sh("PW=secret $KORVEX pkcs15 read c512.p15 --curve 512B --pass env:PW -o y").code, 0);
    EXPECT_NE(korvex("pkcs15 read c512.p15 --curve 512A -o z < /dev/null").code, 0);  // no terminal to ask
    EXPECT_EQ(korvex("pkcs15 read c512.p15 --curve A " + std::string(kPass)).code, 2);  // a 512-bit key
    // A curve-B key signs on curve B, its certificate naming the curve.
    ASSERT_EQ(korvex("keygen --curve B -o kb && $KORVEX x509 selfsign --key kb -o kb.crt").code, 0);
    ASSERT_EQ(korvex("pkcs15 create --key kb -o cb.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("sign --key cb.p15 --cert kb.crt -o s doc " + std::string(kPass)).code, 0);
    EXPECT_EQ(korvex("verify --cert kb.crt --sig s doc").code, 0);
    // A key that is not the certificate's: exit 3 everywhere; on another curve, 2.
    ASSERT_EQ(korvex("keygen --curve A -o other --pub other.pub").code, 0);
    for (std::string c : {"cms sign --key other --cert id.crt -o m doc", "sign --key other --cert id.crt -o m doc",
                          "pfx write --key other --cert id.crt --pass pass:x -o m", "cms sign --key kb --cert id.crt -o m doc"})
        EXPECT_EQ(korvex(c).code, c.find("kb") == std::string::npos ? 3 : 2) << c;
    // A key file whose public key is another key's is damaged.
    std::string d = "$(sed '1d;$d' id.key | base64 -d | tail -c 32 | od -An -tx1 | tr -d ' \\n')";
    for (auto [pub, code] : {std::pair{"id.pub", 0}, std::pair{"other.pub", 4}}) {
        sh("{ echo 'curve = A'; echo private = " + d + "; grep public " + pub + "; } > mixed.key; :");
        Result m = korvex("sign --key mixed.key -o s --force doc");
        EXPECT_EQ(m.code, code) << pub << m.err << read("mixed.key");
    }
    sh("head -c 2000000 /dev/zero > big.crt; :");
    Result big = korvex("cms sign --key id.key --cert big.crt -o m doc");
    EXPECT_EQ(big.code, 4);
    EXPECT_NE(big.err.find("too large"), std::string::npos) << big.err;
}

TEST_F(Cli, Pkcs12Containers) {
    ASSERT_EQ(korvex("keygen --curve B -o k").code, 0);
    ASSERT_EQ(korvex("pkcs12 create --key k -o c.p12 " + std::string(kPass)).code, 0);
    EXPECT_EQ(read("c.p12").size(), 372u);
    ASSERT_EQ(korvex("pkcs12 open c.p12 -o back " + std::string(kPass)).code, 0);
    EXPECT_EQ(read("back"), read("k"));  // the curve travels in the auxiliary block
    EXPECT_EQ(korvex("pkcs12 open c.p12 --pass pass:nope").code, 3);
    ASSERT_EQ(korvex("pkcs12 passwd c.p12 " + std::string(kPass) + " --new-pass pass:fresh").code, 0);
    EXPECT_EQ(korvex("pkcs12 open c.p12 " + std::string(kPass)).code, 3);
    EXPECT_EQ(korvex("pkcs12 open c.p12 --pass pass:fresh -o again").code, 0);
    EXPECT_EQ(read("again"), read("k"));
    EXPECT_NE(korvex("pkcs12 passwd c.p12 --pass pass:wrong --new-pass pass:x").code, 0);
    std::string c = read("c.p12");
    c[100] ^= 0xFF;
    write("bad.p12", c);
    EXPECT_EQ(korvex("pkcs12 open bad.p12 --pass pass:fresh").code, 4);
}

TEST_F(Cli, CryptoProReadAndUpdate) {
    fs::copy(fixture("container.000"), dir / "c0");
    fs::copy(fixture("container.001"), dir / "c1");  // two keys, the certificate's second
    copy_fixture("owner.crt");
    std::string want = read_fixture("container.000/key.txt").substr(0, 64);
    auto key_hex = [&](const char* pem) {  // the raw key at the end of the PKCS#8 PEM
        return sh(std::string("sed '1d;$d' ") + pem + " | base64 -d | tail -c 32 | od -An -tx1 | tr -d ' \\n'").out;
    };
    for (auto [folder, pw] : {std::pair{"c0", "12345678"}, std::pair{"c1", "Qwerty"}}) {
        std::string pass = std::string(" --pass pass:") + pw;
        Result r = korvex(std::string("cryptopro read ") + folder + " --cert owner.crt --force -o k" + pass);
        ASSERT_EQ(r.code, 0) << folder << r.err;
        EXPECT_EQ(key_hex("k"), want) << folder;
        std::string before = read(std::string(folder) + "/masks.key");
        // A wrong password is refused before anything is written.
        EXPECT_EQ(korvex(std::string("cryptopro update ") + folder + " --cert owner.crt --pass pass:wrong").code, 3);
        EXPECT_EQ(read(std::string(folder) + "/masks.key"), before);
        ASSERT_EQ(korvex(std::string("cryptopro update ") + folder + " --cert owner.crt" + pass).code, 0) << folder;
        EXPECT_NE(read(std::string(folder) + "/masks.key"), before);
        ASSERT_EQ(korvex(std::string("cryptopro read ") + folder + " --cert owner.crt --force -o k2" + pass).code, 0);
        EXPECT_EQ(read("k2"), read("k"));
        EXPECT_EQ(korvex(std::string("cryptopro read ") + folder + " --cert owner.crt --pass pass:wrong").code, 3);
    }
    EXPECT_NE(korvex("cryptopro read c0 --cert owner.crt --pass pass:1234567890123").code, 0);  // over 12 characters
    std::string m = read("c0/masks.key");
    m[40] ^= 1;  // the salt: its MAC no longer matches
    write("c0/masks.key", m);
    EXPECT_EQ(korvex("cryptopro read c0 --cert owner.crt --pass pass:12345678").code, 4);
    EXPECT_NE(korvex("cryptopro read nowhere --cert owner.crt --pass pass:x").code, 0);
}

// Folders made by CryptoPro CSP (tests/vectors/formats/csp, password "1"):
// each generation gives the key and certificate get-cpcert wrote; a damaged
// first copy gives way to the backup; nothing is written on a failure.
TEST_F(Cli, CryptoProCspFolders) {
    const struct {
        const char* gen;
        const char* file;  // damaged file, or ""
        long at;           // flipped octet, or (negative) octets cut off the end
        bool no_backup;
        const char* pass;
        int code;
        const char* says;
    } rows[] = {
        {"g2001", "", 0, false, "1", 0, "key from primary.key matches"},
        {"g2012256", "", 0, false, "1", 0, "key from primary.key matches"},
        {"g2012512", "", 0, false, "1", 0, "key from primary.key matches"},
        {"g2012256", "", 0, false, "12345678901234567890", 3, "wrong password"},
        {"g2001", "primary.key", 10, false, "1", 0, "primary.key: damaged"},
        {"g2012512", "masks.key", 70, false, "1", 0, "masks.key: damaged"},
        {"g2012256", "primary.key", -1, false, "1", 0, "the backup copy opened"},
        {"g2001", "primary.key", 10, true, "1", 4, "primary.key: damaged"},
        {"g2012512", "header.key", 500, false, "1", 4, "header.key: damaged"},
        {"g2012256", "header.key", -600, false, "1", 4, "header.key"},
    };
    const std::string vec = std::string(KORVEX_VECTORS_DIR) + "/formats/";
    for (const auto& r : rows) {
        const std::string what = std::string(r.gen) + " " + r.file + " " + std::to_string(r.at);
        fs::remove_all(dir / "c");
        fs::copy(vec + "csp/" + r.gen + ".000", dir / "c");
        if (r.no_backup) fs::remove(dir / "c/primary2.key");
        if (*r.file) {
            std::string f = read(std::string("c/") + r.file);
            if (r.at >= 0) f[r.at] ^= 1;
            else f.resize(f.size() + r.at);
            write(std::string("c/") + r.file, f);
        }
        Result res = korvex(std::string("cryptopro read c -o k.pem --cert-out c.pem --force --pass pass:") + r.pass);
        EXPECT_EQ(res.code, r.code) << what << res.err;
        EXPECT_NE(res.err.find(r.says), std::string::npos) << what << res.err;
        if (r.code == 0) {
            EXPECT_EQ(read("k.pem"), read_fixture("../formats/" + std::string(r.gen) + ".key.pem")) << what;
            EXPECT_EQ(read("c.pem"), read_fixture("../formats/" + std::string(r.gen) + ".cert.pem")) << what;
        } else {
            EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << what << res.err;
            EXPECT_FALSE(fs::exists(dir / "k.pem") || fs::exists(dir / "c.pem")) << what;
        }
        fs::remove(dir / "k.pem");
        fs::remove(dir / "c.pem");
    }
    Result info = korvex("cryptopro info " + quote(vec + "csp/g2012512.000"));
    for (const char* s : {"gost2012_512", "name:        g2012512", "TC26 512-bit paramSetA", "CN=user",
                          "not after:   2019-07-02 09:00:23 UTC"})
        EXPECT_NE(info.out.find(s), std::string::npos) << s << info.out;
    fs::copy(vec + "csp/g2001.000", dir / "u");
    EXPECT_EQ(korvex("cryptopro update u --pass pass:1").code, 5);  // the library's update would destroy the key
}

TEST_F(Cli, KeyExportLoadsInOpenSslAndImportRoundTrips) {
    ASSERT_EQ(korvex("keygen --curve A -o k --pub k.pub").code, 0);
    ASSERT_EQ(korvex("pkcs15 create --key k -o k.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("key export k.p15 --curve A -o k.pem " + std::string(kPass)).code, 0);
    EXPECT_NE(read("k.pem").find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    EXPECT_EQ(read("k.pem"), read("k"));
    ASSERT_EQ(korvex("key import k.pem -o k3.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("pkcs15 read k3.p15 --curve A -o k3 " + std::string(kPass)).code, 0);
    EXPECT_EQ(read("k3"), read("k"));
    if (have_gost_openssl()) {
        write("doc", "signed by OpenSSL with a key exported by korvex");
        Result r = sh("OPENSSL_CONF=/dev/null openssl dgst -engine gost -md_gost94 -sign k.pem -out sig doc");
        ASSERT_EQ(r.code, 0) << r.err;
        r = korvex("verify --pub k.pub --openssl --sig sig doc");
        EXPECT_EQ(r.code, 0) << r.out << r.err;
    }
    // A 2012-256 key stays one through a container.
    ASSERT_EQ(korvex("keygen --curve XA --alg gost2012_256 -o k12").code, 0);
    ASSERT_EQ(korvex("key import k12 -o k12.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("key export k12.p15 --curve XA -o k12.pem " + std::string(kPass)).code, 0);
    EXPECT_EQ(read("k12.pem"), read("k12"));
    // Curves the library lacks are refused by name, not stored as another curve.
    Result c = korvex("key import " + quote(std::string(KORVEX_VECTORS_DIR) + "/formats/ossl-512c.key.pem") + " -o c.p15 " + kPass);
    EXPECT_EQ(c.code, 5);
    EXPECT_NE(c.err.find("512-bit paramSetC"), std::string::npos) << c.err;
    write("bad.pem", "-----BEGIN PRIVATE KEY-----\nMAA=\n-----END PRIVATE KEY-----\n");
    EXPECT_NE(korvex("key import bad.pem --format pem -o x").code, 0);
}

// PFX files from CryptoPro CSP and OpenSSL (tests/vectors/formats), and the
// program's own GOST PKCS#12 opened by OpenSSL when its GOST engine is here.
TEST_F(Cli, PfxReadAndWrite) {
    auto vec = [](const std::string& n) { return quote(std::string(KORVEX_VECTORS_DIR) + "/formats/" + n); };
    Result r = korvex("pfx read " + vec("pfx1.pfx") + " --pass pass:12345 -o k.pem --cert-out c.pem");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read("k.pem"), read_fixture("../formats/pfx1.key.pem"));
    EXPECT_EQ(read("c.pem"), read_fixture("../formats/pfx1.certs.pem"));
    struct {
        std::string file, pass;
        int code;
    } bad[] = {{"pfx1.pfx", "1234", 3}, {"ossl-iter.pfx", "Test123", 5}, {"pfx1.key.pem", "x", 4}};
    for (auto& b : bad) {
        EXPECT_EQ(korvex("pfx read " + vec(b.file) + " --pass pass:" + b.pass + " -o x.pem --cert-out y.pem").code, b.code);
        EXPECT_FALSE(fs::exists(dir / "x.pem") || fs::exists(dir / "y.pem")) << b.file;
    }
    write("short.pfx", read_fixture("../formats/pfx1.pfx").substr(0, 999));
    EXPECT_EQ(korvex("pfx read short.pfx --pass pass:12345 -o x.pem").code, 4);
    ASSERT_EQ(korvex("pfx write --key k.pem --cert c.pem --pass pass:pw -o out.pfx").code, 0);
    EXPECT_EQ(korvex("sign --key out.pfx --pass pass:pw -o s c.pem").code, 0);  // a PFX is a key source
    ASSERT_EQ(korvex("pfx read out.pfx --pass pass:pw -o k2.pem").code, 0);
    EXPECT_EQ(read("k2.pem"), read("k.pem"));
    if (have_gost_openssl()) {
        r = sh("OPENSSL_CONF=/dev/null openssl pkcs12 -engine gost -in out.pfx -passin pass:pw -nodes -nocerts | sed -n '/BEGIN/,$p'");
        EXPECT_EQ(r.out, read("k.pem")) << r.err;
        // And the other way: what OpenSSL writes now, with a 2012-512 key.
        sh("OPENSSL_CONF=/dev/null openssl pkcs12 -export -engine gost -inkey " + vec("g2012512.key.pem") + " -in " +
           vec("g2012512.cert.pem") + " -keypbe gost89 -certpbe gost89 -macalg md_gost12_512 -passout pass:p -out o.pfx");
        ASSERT_EQ(korvex("pfx read o.pfx --pass pass:p -o k3.pem").code, 0);
        EXPECT_EQ(read("k3.pem"), read_fixture("../formats/g2012512.key.pem"));
    }
}

TEST_F(Cli, DemoRunsEndToEnd) {
    Result r = korvex("demo");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("demo finished: every step as expected"), std::string::npos) << r.out;
}

// GOST R 34.10-2012 fixtures of tests/vectors/cms (OpenSSL-made, see generate.sh).
std::string cms_fixture(const std::string& name) { return quote(std::string(KORVEX_VECTORS_DIR) + "/cms/" + name); }

TEST_F(Cli, Cms2012InteroperatesWithOpenSsl) {
    const std::string digest94 = std::string("\x06\x06\x2A\x85\x03\x02\x02\x09", 8);
    const struct {
        const char* n;
        std::string digest_oid;  // DER of the GOST R 34.11-2012 digest OID
    } rows[] = {{"256A", std::string("\x06\x08\x2A\x85\x03\x07\x01\x01\x02\x02", 10)},
                {"512A", std::string("\x06\x08\x2A\x85\x03\x07\x01\x01\x02\x03", 10)},
                {"512B", std::string("\x06\x08\x2A\x85\x03\x07\x01\x01\x02\x03", 10)}};
    write("other", "not the document");
    for (const auto& row : rows) {
        std::string n = row.n, ca = " --CAfile " + cms_fixture("ca" + n + ".crt"), doc = cms_fixture("doc.txt");
        for (std::string m : {"attached", "noattr"}) {
            Result r = korvex("cms verify" + ca + " " + cms_fixture("ossl" + n + "-" + m + ".der"));
            EXPECT_EQ(r.code, 0) << n << m << r.out << r.err;
            EXPECT_NE(r.out.find("signer: verified up to CN=Test CA " + n), std::string::npos) << r.out;
        }
        std::string det = cms_fixture("ossl" + n + "-detached.der");
        EXPECT_EQ(korvex("cms verify --content " + doc + ca + " " + det).code, 0) << n;
        EXPECT_EQ(korvex("cms verify --content other" + ca + " " + det).code, 1) << n;
        // korvex signs; the identifiers are the 2012 ones; OpenSSL accepts.
        std::string key = " --key " + cms_fixture("leaf" + n + ".key"), cert = " --cert " + cms_fixture("leaf" + n + ".crt");
        ASSERT_EQ(korvex("cms sign" + key + cert + " --force -o a.der " + doc).code, 0) << n;
        ASSERT_EQ(korvex("cms sign --detached" + key + cert + " --force -o d.der " + doc).code, 0) << n;
        std::string msg = read("a.der");
        EXPECT_NE(msg.find(row.digest_oid), std::string::npos) << n;
        EXPECT_EQ(msg.find(digest94), std::string::npos) << n;
        EXPECT_EQ(korvex("cms verify" + ca + " a.der").code, 0) << n;
        EXPECT_EQ(korvex("cms verify --content " + doc + ca + " d.der").code, 0) << n;
        if (have_gost_openssl())
            for (std::string extra : {std::string(" -in a.der"), " -in d.der -content " + doc}) {
                Result v = sh("OPENSSL_CONF=/dev/null openssl cms -verify -engine gost -binary -inform DER -out /dev/null -CAfile " +
                              cms_fixture("ca" + n + ".crt") + extra);
                EXPECT_NE(v.err.find("Verification successful"), std::string::npos) << n << extra << v.err;
            }
    }
    // Key and certificate must match in size, curve and point.
    EXPECT_NE(korvex("cms sign --key " + cms_fixture("leaf256A.key") + " --cert " + cms_fixture("leaf512A.crt") + " -o x " + cms_fixture("doc.txt")).code, 0);
    EXPECT_NE(korvex("cms sign --key " + cms_fixture("leaf512B.key") + " --cert " + cms_fixture("leaf512A.crt") + " -o x " + cms_fixture("doc.txt")).code, 0);
    EXPECT_NE(korvex("cms sign --key " + cms_fixture("leaf256A.key") + " --cert " + cms_fixture("shortkey256A.der") + " -o x " + cms_fixture("doc.txt")).code, 0);
    EXPECT_FALSE(fs::exists(p("x")));
}

TEST_F(Cli, CmsVerifyChecksTheSignerCertificate) {
    std::string key = " --key " + cms_fixture("leaf256A.key"), doc = " " + cms_fixture("doc.txt");
    std::string ca = " --CAfile " + cms_fixture("ca256A.crt");
    ASSERT_EQ(korvex("cms sign" + key + " --cert " + cms_fixture("expired256A.crt") + " -o old.der" + doc).code, 0);
    ASSERT_EQ(korvex("keygen --curve A -o id.key").code, 0);
    ASSERT_EQ(korvex("x509 selfsign --key id.key --subject 'CN=Test signer' --der -o id.der").code, 0);
    ASSERT_EQ(korvex("cms sign --key id.key --cert id.der -o self.der" + doc).code, 0);
    std::string id = read("id.der");
    size_t t = id.find("\x17\x0d", id.find("\x17\x0d") + 1) + 13;  // notAfter's last second digit
    id[t] = id[t] == '0' ? '1' : '0';
    write("id_altered.der", id);
    const struct {
        std::string args;
        int code;
        const char* says;
    } rows[] = {
        {ca + " old.der", 1, "certificate: INVALID, expired on 2021-01-01"},
        {" old.der", 1, "expired on"},
        {ca + " --cert " + cms_fixture("altered256A.der") + " " + cms_fixture("ossl256A-attached.der"), 1, "signer: NOT verified"},
        {" --cert " + cms_fixture("altered256A.der") + " " + cms_fixture("ossl256A-attached.der"), 0, "signer: not verified (no --CAfile"},
        {" --CAfile " + cms_fixture("ca512A.crt") + " " + cms_fixture("ossl256A-attached.der"), 1, "NOT verified"},
        {" --cert id_altered.der self.der", 1, "self-signed certificate is damaged"},
        {" --CAfile id.der self.der", 0, "verified up to CN=Test signer"},
    };
    for (const auto& row : rows) {
        Result r = korvex("cms verify" + row.args);
        EXPECT_EQ(r.code, row.code) << row.args << r.out << r.err;
        EXPECT_NE(r.out.find(row.says), std::string::npos) << row.args << r.out;
    }
}

TEST_F(Cli, X509ShowVerdictsAndNames) {
    const struct {
        std::string args;
        int code;
        std::vector<std::string> says;
    } rows[] = {
        {cms_fixture("leaf256A.crt") + " --issuer " + cms_fixture("ca256A.crt"), 0,
         {"signature:  valid (checked against the issuer's key)", "not after:  2060-01-01 00:00:00 UTC",
          "CN=Ivanov Ivan, SN=Ivanov, GN=Ivan, title=Director, O=Romashka, L=Moscow, street=Tverskaya 1, C=RU, "
          "SNILS=12345678901, INN=007712345678, OGRN=1027700132195",
          "extKeyUsage: emailProtection, clientAuth", "subjectAltName: email:ivanov@example.ru, DNS:example.ru",
          "certificatePolicies: KC1, anyPolicy", "GOST R 34.10-2012 (256 bits), CryptoPro-A"}},
        {cms_fixture("leaf512B.crt") + " --issuer " + cms_fixture("ca512B.crt"), 0, {"valid", "TC26 512-bit paramSetB"}},
        {cms_fixture("leaf512A.crt") + " --issuer " + cms_fixture("ca512B.crt"), 1, {"INVALID"}},
        {cms_fixture("leaf512A.crt"), 0, {"issuer not given"}},
        {cms_fixture("ca512A.crt"), 0, {"valid (checked against its own key)"}},
        {quote(std::string(KORVEX_VECTORS_DIR) + "/pki/v1_a.der"), 0, {"version:    1", "valid"}},
        {cms_fixture("shortkey256A.der") + " --issuer " + cms_fixture("ca256A.crt"), 1,
         {"the public key is 32 octets", "INVALID"}},
    };
    for (const auto& row : rows) {
        Result r = korvex("x509 show " + row.args);
        EXPECT_EQ(r.code, row.code) << row.args << r.out << r.err;
        for (const std::string& s : row.says) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    }
}

}  // namespace

#ifdef KORVEX_ASAN_BIN
// The program's readers under AddressSanitizer and UndefinedBehaviorSanitizer:
// truncations and flipped octets of every kind of file it reads end in a
// one-line error (exit 1, 3 or 4), never in a crash or a sanitizer report.
TEST_F(Cli, HostileFilesUnderSanitizers) {
    make_identity();
    ASSERT_EQ(korvex("pkcs15 create --key id.key -o c.p15 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("pkcs12 create --key id.key -o c.p12 " + std::string(kPass)).code, 0);
    ASSERT_EQ(korvex("cms sign --key id.key --cert id.crt -o d.p7s id.crt").code, 0);
    fs::copy(fixture("container.000"), dir / "cp");
    copy_fixture("owner.crt");
    fs::copy_file(std::string(KORVEX_VECTORS_DIR) + "/formats/pfx1.pfx", dir / "p.pfx");
    fs::copy(std::string(KORVEX_VECTORS_DIR) + "/formats/csp/g2012256.000", dir / "csp");
    const struct { const char* file; std::string command; } kinds[] = {
        {"c.p15", "pkcs15 read c.p15 --cert id.crt " + std::string(kPass)},
        {"p.pfx", "pfx read p.pfx --pass pass:12345"},
        {"c.p12", "pkcs12 open c.p12 " + std::string(kPass)},
        {"d.p7s", "cms verify d.p7s"},
        {"id.crt", "x509 show id.crt"},
        {"cp/primary.key", "cryptopro read cp --cert owner.crt --pass pass:12345678"},
        {"cp/masks.key", "cryptopro read cp --cert owner.crt --pass pass:12345678"},
        {"owner.crt", "cryptopro read cp --cert owner.crt --pass pass:12345678"},
        {"csp/header.key", "cryptopro read csp --pass pass:1"},
        {"csp/primary.key", "cryptopro read csp --pass pass:1"},
        {"csp/masks.key", "cryptopro read csp --pass pass:1"},
    };
    const std::string run = "ASAN_OPTIONS=exitcode=99 UBSAN_OPTIONS=exitcode=99 " + quote(KORVEX_ASAN_BIN) + " ";
    for (const auto& k : kinds) {
        const std::string good = read(k.file);
        ASSERT_EQ(sh(run + k.command).code, 0) << k.command;
        std::vector<std::string> bad;
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(5), good.size() / 2, good.size() - 1})
            bad.push_back(good.substr(0, n));
        for (size_t at = 0; at < good.size(); at += 1 + good.size() / 12) {
            std::string b = good;
            b[at] ^= at < 4 ? 0x80 : 0x01;
            bad.push_back(b);
        }
        for (const std::string& b : bad) {
            write(k.file, b);
            Result r = sh(run + k.command);
            EXPECT_TRUE(r.code == 0 || r.code == 1 || r.code == 3 || r.code == 4) << k.command << " " << b.size()
                                                                                   << ": " << r.code << r.err;
            if (r.code >= 3) { EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << k.command << r.err; }
        }
        write(k.file, good);
    }
}
#endif
