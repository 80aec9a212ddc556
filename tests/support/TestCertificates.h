// The certificates of one test run, made with the openssl command in a
// temporary folder that goes with the object: a throw-away CA, a server
// certificate for 127.0.0.1 that CA signed, and a self-signed ("rogue") one for
// the same address that no trusted CA vouches for.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TestCertificates {
public:
    // The set the test program shares, made on first use and removed at its end.
    static const TestCertificates& Shared();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool Ok() const { return m_ok; }
    std::string CaFile() const { return File("ca.pem"); }
    std::string ServerCert() const { return File("server.pem"); }
    std::string ServerKey() const { return File("server.key"); }
    std::string RogueCert() const { return File("rogue.pem"); }
    std::string RogueKey() const { return File("rogue.key"); }

private:
    TestCertificates();
    ~TestCertificates();
    std::string File(const char* name) const { return (m_dir / name).string(); }
    std::filesystem::path m_dir;
    bool m_ok = false;
};

}   // namespace testsupport
