/*
 * Makes a folder of its own under the system's temporary directory, writes the server
 * certificate's extension file there, then runs openssl four times in order: the CA, the server
 * key and request, the server certificate signed by that CA, and the self-signed rogue one. The
 * commands are chained so that the first failure stops the rest and leaves Ok false. The
 * destructor removes the folder and ignores any error.
 */
#include "support/TestCertificates.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {
bool Run(const std::string& command)
{
    // std::system gives 0 only when the shell ran and the command exited with 0. Output is thrown
    // away, so a failure shows only as false.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
}   // namespace

TestCertificates::TestCertificates()
{
    // The process id and a counter that only rises keep folders apart, both between objects of one
    // program and between test programs run at once, for example quillon-certs-4242-1.
    static std::atomic<int> serial{0};
    m_dir = std::filesystem::temp_directory_path()
            / ("quillon-certs-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(m_dir);
    const std::string d = m_dir.string();
    {
        // The stream is scoped so that it is closed and flushed before the signing command reads
        // server.ext.
        std::ofstream ext(d + "/server.ext");
        ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
    }
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The order matters: signing the server certificate needs ca.pem, ca.key and server.csr from
    // the two commands before it.
    m_ok =
        Run("openssl req -x509" + ec + " -keyout '" + d + "/ca.key' -out '" + d
            + "/ca.pem' -days 2 -subj '/CN=Quillon Test CA' -addext basicConstraints=critical,CA:TRUE"
              " -addext keyUsage=critical,keyCertSign,cRLSign")
        && Run("openssl req" + ec + " -keyout '" + d + "/server.key' -out '" + d + "/server.csr' -subj '/CN=127.0.0.1'")
        && Run("openssl x509 -req -in '" + d + "/server.csr' -CA '" + d + "/ca.pem' -CAkey '" + d
               + "/ca.key' -CAcreateserial -out '" + d + "/server.pem' -days 2 -extfile '" + d + "/server.ext'")
        && Run("openssl req -x509" + ec + " -keyout '" + d + "/rogue.key' -out '" + d
               + "/rogue.pem' -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1");
}

TestCertificates::~TestCertificates()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_dir, ec);
}

const TestCertificates& TestCertificates::Shared()
{
    // A function-local static, made on the first call and destroyed when the program exits.
    static const TestCertificates shared;
    return shared;
}

}   // namespace testsupport
