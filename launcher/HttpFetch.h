#pragma once
// The launcher's two HTTP operations: the update list into a caller's buffer, every listed file
// into a local file. Both block, report only success (1) or failure (0) and show nothing.
//
// Every fetch goes to the server (no cache), presents the agent name "Agent<ms tick>" and the
// header "Accept: */*", and follows redirects. Only http and https are spoken, also after a
// redirect, and a fetch from an https address is redirected only to https; https checks the
// certificate and the host. A reply whose status is not 200 is a
// failure, and its body reaches neither the buffer nor a file. Proxies come from the usual
// environment variables (http_proxy, https_proxy, no_proxy...), the stand-in for the system's
// preconfigured settings.
#include <QByteArray>
#include <QString>

#include <cstdint>

// Reads the body in chunks of at most this many bytes.
constexpr uint32_t kHttpChunkBytes = 5000;

// "Agent" and the millisecond tick as a signed 32-bit decimal: every run shows another name.
QByteArray MakeAgentName();

// The address as libcurl gets it: bytes that cannot stand in a URL (blanks, control bytes,
// bytes from 0x80 up, which are GBK here) become %XX; everything else, "%XX" and "/" included,
// stays as it is.
QByteArray EncodeUrlBytes(const QByteArray& address);

// Reads the body to its end. A chunk is stored behind the bytes already stored only while the
// total stays within limit; a chunk that would exceed it is dropped and reading goes on. The
// buffer is neither cleared nor terminated. bodyLength, when given, receives the length of the
// whole body that arrived (stored or not), so a caller can tell a body that did not fit.
int HttpGetToBuffer(const QByteArray& address, char* buffer, uint32_t limit,
                    uint64_t* bodyLength = nullptr);

// Downloads the body into a temporary file beside localPath and renames it onto localPath only
// when the whole body arrived (and matches Content-Length when the server sent one); a broken
// download leaves an existing file untouched and no partial file behind. The temporary file is
// the user's alone (0600) until it is complete; the new file then gets the permissions of the
// file it replaces, or those of a fresh file (0666 less the umask); executable adds execute
// permission wherever read permission is granted.
int HttpGetToFile(const QByteArray& address, const QString& localPath, bool executable = false);

// The same into the file `name` of an open folder: the temporary file and the rename stay in
// that folder, and no link named `name` is followed (it is replaced). name holds no slash.
int HttpGetToFileAt(const QByteArray& address, int folder, const QString& name, bool executable = false);

// Whether the address begins with "https://" (in any case), nothing before it.
bool IsHttpsAddress(const QByteArray& address);

// The protocols a redirect of a fetch from this address may lead to, as libcurl's list:
// "https" for an https address, "http,https" for any other.
QByteArray RedirectProtocolsFor(const QByteArray& address);

// For tests: https trusts only the certificates in this PEM file instead of the system's;
// empty for the system's again.
void SetTrustedCertificatesForTesting(const QByteArray& pemFile);
