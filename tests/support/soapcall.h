/*
 * Wraps a UPnP action in a SOAP envelope, posts it over a blocking IPv4 socket and collects the
 * answer until the peer ends the stream. soapCall() puts the status and body into a SoapReply, and
 * upnpError() searches that body when asked. Without a complete header the default reply comes
 * back, with httpStatus -1 and no body.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// One UPnP control request over plain HTTP, answered before it returns: the
// calling thread runs no event loop meanwhile, so nothing queued to it
// (status records, bridge signals) is handled during the call.
struct SoapReply
{
    int httpStatus = -1; // -1: no answer
    QByteArray body;
    // The UPnP error code of a fault reply, 0 otherwise.
    int upnpError() const
    {
        const int start = body.indexOf("<errorCode>");
        const int end = body.indexOf("</errorCode>");
        // A missing end tag gives -1, which is below start, so it ends here too. The 11 below is
        // the length of the opening tag.
        if (start < 0 || end < start)
            return 0;
        return body.mid(start + 11, end - start - 11).trimmed().toInt();
    }
};

inline SoapReply soapCall(const QString& host, int port, const QString& path, const QString& serviceType,
                          const QString& action, const QList<QPair<QString, QString>>& arguments,
                          int timeoutMs = 10000)
{
    QByteArray inner;
    // Values are escaped, so metadata that is itself XML travels as text; argument names go in as
    // they are.
    for (const auto& argument : arguments)
        inner += "<" + argument.first.toUtf8() + ">" + argument.second.toHtmlEscaped().toUtf8() + "</" +
                 argument.first.toUtf8() + ">";
    const QByteArray body =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\" s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
        "<u:" +
        action.toUtf8() + " xmlns:u=\"" + serviceType.toUtf8() + "\">" + inner + "</u:" + action.toUtf8() +
        "></s:Body></s:Envelope>";
    // The length counts UTF-8 bytes, not characters. "CONNECTION: close" asks the server to end
    // the stream, which ends the receive loop below.
    const QByteArray request =
        "POST " + path.toUtf8() + " HTTP/1.1\r\nHOST: " + host.toUtf8() + ":" + QByteArray::number(port) +
        "\r\nCONTENT-TYPE: text/xml; charset=\"utf-8\"\r\nSOAPACTION: \"" + serviceType.toUtf8() + "#" +
        action.toUtf8() + "\"\r\nCONTENT-LENGTH: " + QByteArray::number(body.size()) +
        "\r\nCONNECTION: close\r\n\r\n" + body;
    SoapReply reply;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    // 2500 ms becomes 2 s and 500000 µs. The limit holds for a single socket call, not for the
    // whole exchange.
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // The host has to be a dotted IPv4 address, as no name is looked up.
    inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    QByteArray answer;
    // MSG_NOSIGNAL turns a closed connection into a failed send instead of a SIGPIPE that would
    // end the test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, int(n));
    }
    ::close(fd);
    const int headerEnd = answer.indexOf("\r\n\r\n");
    // "HTTP/1.1 500 Internal Server Error" splits at the blanks, which leaves 500 at index 1.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    if (headerEnd < 0 || statusLine.size() < 2)
        return reply;
    reply.httpStatus = statusLine.at(1).toInt();
    reply.body = answer.mid(headerEnd + 4);
    return reply;
}
