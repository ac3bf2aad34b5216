// Fetches hello.txt from the smoke test's nginx with the static libcurl and OpenSSL, and prints
// the body. The server's certificate comes from a CA made for this run, which the program adds
// to the roots the way the backend will: CURLSSLOPT_NATIVE_CA brings the Windows store, and
// CURLOPT_SSL_CTX_FUNCTION adds the extra CA with X509_STORE_add_cert.
//   https_get DIR                     DIR holds `port` and `ca.pem`; exit 0 on status 200
//   https_get DIR --without-test-ca   exit 0 only when the server is refused as untrusted
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CURLcode add_test_ca(CURL*, void* ssl_ctx, void* pem_text) {
  const auto* pem = static_cast<const std::string*>(pem_text);
  BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
  X509* ca = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (ca == nullptr) return CURLE_SSL_CACERT_BADFILE;
  const int added = X509_STORE_add_cert(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx)), ca);
  X509_free(ca);
  return added == 1 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// How many certificates the connection's verification could chain to; -1 if unknown. Asked
// while the body arrives: after the transfer the connection is no longer the handle's.
int trusted_roots(CURL* curl) {
  const curl_tlssessioninfo* tls = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &tls) != CURLE_OK || tls == nullptr
      || tls->backend != CURLSSLBACKEND_OPENSSL || tls->internals == nullptr)
    return -1;
  const SSL_CTX* ctx = SSL_get_SSL_CTX(static_cast<SSL*>(tls->internals));
  return sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(ctx)));
}

struct Response {
  CURL* curl;
  std::string body;
  int roots = -1;
};

size_t append(char* data, size_t size, size_t count, void* response) {
  auto* r = static_cast<Response*>(response);
  if (r->roots < 0) r->roots = trusted_roots(r->curl);
  r->body.append(data, size * count);
  return size * count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && std::string_view(argv[2]) != "--without-test-ca") || argc > 3) {
    std::cerr << "usage: https_get DIR [--without-test-ca]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const bool with_test_ca = argc == 2;
  std::string port = read_file(dir + "/port");
  port.erase(port.find_last_not_of("\r\n") + 1);
  const std::string ca_pem = read_file(dir + "/ca.pem");
  if (port.empty() || ca_pem.empty()) {
    std::cerr << "no port or ca.pem in " << dir << "\n";
    return 2;
  }

  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::cerr << curl_version() << "\n";
  CURL* curl = curl_easy_init();
  const std::string url = "https://127.0.0.1:" + port + "/hello.txt";
  Response response{curl, {}, -1};
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  if (with_test_ca) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_test_ca);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &ca_pem);
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_global_cleanup();

  if (!with_test_ca) {
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
      std::cout << "refused as expected: " << error << "\n";
      return 0;
    }
    std::cerr << "expected an untrusted server, got " << code << " " << error << "\n";
    return 1;
  }
  if (code != CURLE_OK || status != 200) {
    std::cerr << "GET " << url << ": " << curl_easy_strerror(code) << " " << error << ", status "
              << status << "\n";
    return 1;
  }
  // The test CA alone would be one; more means the Windows store came in beside it.
  if (response.roots < 2) {
    std::cerr << "the connection trusted " << response.roots
              << " roots: the Windows store is missing\n";
    return 1;
  }
  std::cerr << "trusted roots: the test CA and " << response.roots - 1
            << " from the Windows store\n";
  std::cout << response.body;
  return 0;
}
