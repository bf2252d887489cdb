/*
 * Splits addresses into host, port and path and compares each part with a table of expected
 * values. Every row goes through all three functions, the host one with and without its port, so a
 * row proves that they agree on where the host ends. A missing port becomes 80, or 443 for https,
 * and a missing path "/".
 */
#include "online/http_address.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

struct AddressCase : test_support::NamedCase {
  const char* address;
  const char* host;
  const char* hostWithPort;
  int port;
  const char* path;
};

class AddressSplit : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressSplit, HostPortAndPath) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(http::HostOfAddress(c.address, false), c.host);
  EXPECT_EQ(http::HostOfAddress(c.address, true), c.hostWithPort);
  EXPECT_EQ(http::PortOfAddress(c.address), c.port);
  EXPECT_EQ(http::PathOfAddress(c.address), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressSplit,
    testing::Values(
        AddressCase{{"NoSchemeNoSlash"}, "example.com", "example.com", "example.com", 80, "/"},
        AddressCase{{"PlainWithPath"}, "http://example.com/a/b.html", "example.com", "example.com", 80, "/a/b.html"},
        AddressCase{{"HttpsPortQuery"}, "https://example.com:8443/p?q=1&r=/x", "example.com", "example.com:8443",
                    8443, "/p?q=1&r=/x"},
        AddressCase{{"CapitalScheme"}, "HTTPS://Example.COM/Page", "example.com", "example.com", 443, "/Page"},
        AddressCase{{"LoopbackPort"}, "127.0.0.1:8080/notice.html", "127.0.0.1", "127.0.0.1:8080", 8080,
                    "/notice.html"},
        AddressCase{{"HostInsideScheme"}, "http://h/tp", "h", "h", 80, "/tp"},
        AddressCase{{"HttpInQueryWithoutScheme"}, "example.com/go?u=http://other.org/x", "example.com",
                    "example.com", 80, "/go?u=http://other.org/x"}),
    test_support::CaseName());

// "htt" is shorter than the five letters compared and must simply give false.
TEST(SecureAddress, FirstFiveLettersAnyCase) {
  EXPECT_TRUE(http::IsSecureAddress("HtTpS://x"));
  EXPECT_FALSE(http::IsSecureAddress("http://x"));
  EXPECT_FALSE(http::IsSecureAddress("htt"));
}

}  // namespace
