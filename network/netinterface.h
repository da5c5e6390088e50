#pragma once

// Current network settings of the box, read from the kernel and the resolver
// file: an interface's address and netmask, the first route of the routing
// table and the DNS server. Stateless; 0 means success, -1 failure. Progress
// and error lines go to the console.

#include <cstddef>

// Size of one address text with its terminating zero ("255.255.255.255").
constexpr std::size_t kAddressTextSize = 16;
// Size of a DNS server text with its terminating zero; also the longest
// resolver-file line that is looked at.
constexpr std::size_t kDnsTextSize = 512;

constexpr const char* kRouteTable = "/proc/net/route";
constexpr const char* kResolverFile = "/etc/resolv.conf";

// Fills ip and netmask with the interface's address and netmask in dotted
// decimal and gateway with the gateway of the first route (whatever its
// interface). Each buffer holds at least kAddressTextSize bytes. Fails for a
// name of 16 characters or more, an interface without an address, or an
// empty routing table; ip (and netmask) may already be filled then.
int read_interface(char const* ifname, char* ip, char* netmask, char* gateway);

// Destination, gateway and netmask of the first route of the routing table
// in table (the kernel's route listing), each in dotted decimal into a buffer
// of at least kAddressTextSize bytes. Fails when the table cannot be read or
// lists no route.
int get_route(char* destination, char* gateway, char* netmask, const char* table = kRouteTable);

// Copies the next blank-separated field of line into out, which holds
// outSize bytes, and sets *end to the offset of the blank that ends it.
// Fails when no blank follows the field (so the last field of a line is never
// taken) or when the field does not fit into out.
int get_str_case(char const* line, char* out, int* end, std::size_t outSize = kAddressTextSize);

// Copies the server of the first "nameserver " line of the resolver file into
// out, which holds at least kDnsTextSize bytes. Fails when the file is
// missing or names no server.
int get_dns(char* out, const char* resolver = kResolverFile);
