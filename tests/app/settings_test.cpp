#include "sources/host_config.h"
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace zelvon {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& body) {
        const QString path = dir_.filePath("Quarvinta.reg");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\r\n\r\n" + body);
        return path;
    }
    StartSettings Read(const QByteArray& body, bool favoriteSwitch = false, const QString& env = {}) {
        RegistryFile file = RegistryFile::Load(Write(body));
        return ReadStartSettings(file, "/opt/q/", favoriteSwitch, env);
    }
    QTemporaryDir dir_;
};

TEST_F(SettingsTest, EmptyKeyGivesTheDefaults) {
    const StartSettings s = Read("");
    EXPECT_EQ(s.Home, "/opt/q/Daten/");
    EXPECT_EQ(s.Depot, "/opt/q/");
    EXPECT_EQ(s.TempPath, "/opt/q/");
    EXPECT_EQ(s.FilterPath, "/opt/q/Daten/Filter/");
    EXPECT_EQ(s.AktienDatei, "/opt/q/Daten/aktien.txt");
    EXPECT_EQ(s.FileNameEdit, "/opt/q/test.html");
    EXPECT_EQ(s.URLEdit, "https://www.selvaran.de/index.html");
    EXPECT_EQ(s.ProxyHostEdit, "");
    EXPECT_EQ(s.ProxyPortEdit, "80");
    EXPECT_EQ(s.StdQuelle, 0);
    EXPECT_EQ(s.StdBoerse, 0);
    EXPECT_EQ(s.Speichern, 0);
    EXPECT_TRUE(s.Favoriten);
    EXPECT_EQ(s.Gruppe, 0);
    EXPECT_EQ(s.Watch1, "1.Beobachtungsliste");
    EXPECT_EQ(s.watch4, "4.Beobachtungsliste");
}

TEST_F(SettingsTest, StoredValuesWinAndDirectoriesEndWithSlash) {
    const StartSettings s = Read(
        "[HKEY_CURRENT_USER\\SOFTWARE\\Selvaran\\Quarvinta]\r\n"
        "\"Datenpath\"=\"/data/Quarvinta/Daten\"\r\n"
        "\"Zelvon_Quelle\"=dword:0000000b\r\n"
        "\"Zelvon_Favoriten\"=dword:00000000\r\n"
        "\"Zelvon_Gruppe\"=dword:00000003\r\n");
    EXPECT_EQ(s.Home, "/data/Quarvinta/Daten/");
    EXPECT_EQ(s.FilterPath, "/data/Quarvinta/Daten/Filter/");
    EXPECT_EQ(s.StdQuelle, 11);
    EXPECT_FALSE(s.Favoriten);
    EXPECT_EQ(s.Gruppe, 3);
    EXPECT_TRUE(Read("[HKEY_CURRENT_USER\\SOFTWARE\\Selvaran\\Quarvinta]\r\n\"Zelvon_Favoriten\"=dword:00000000\r\n",
                     true)
                    .Favoriten);
}

TEST_F(SettingsTest, ProxyResolution) {
    const QByteArray system =
        "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n"
        "\"ProxyServer\"=\"proxy.example:8080\"\r\n";
    StartSettings s = Read(system);
    EXPECT_EQ(s.ProxyHostEdit, "proxy.example");
    EXPECT_EQ(s.ProxyPortEdit, "8080");

    s = Read("", false, "http://user:secret@envproxy:3128/");
    EXPECT_EQ(s.ProxyHostEdit, "envproxy");
    EXPECT_EQ(s.ProxyPortEdit, "3128");

    s = Read("[HKEY_CURRENT_USER\\SOFTWARE\\Selvaran\\Quarvinta]\r\n\"Zelvon_ProxyHost\"=\"mine\"\r\n"
             "\"Zelvon_ProxyPort\"=\"\"\r\n" + system);
    EXPECT_EQ(s.ProxyHostEdit, "mine");
    EXPECT_EQ(s.ProxyPortEdit, "");

    QString host, port;
    SplitProxyText("nocolon", host, port);
    EXPECT_EQ(host, "nocolon");
    EXPECT_EQ(port, "80");
}

TEST_F(SettingsTest, WrongTypeNamesTheValue) {
    try {
        Read("[HKEY_CURRENT_USER\\SOFTWARE\\Selvaran\\Quarvinta]\r\n\"Sprache\"=\"deutsch\"\r\n");
        FAIL() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_TRUE(e.message().contains("Sprache"));
    }
}

TEST(StartPath, DropsOnlyATrailingBinComponent) {
    EXPECT_EQ(StartPathFor("/opt/Quarvinta/BIN"), "/opt/Quarvinta/");
    EXPECT_EQ(StartPathFor("/opt/Quarvinta/bin/"), "/opt/Quarvinta/");
    EXPECT_EQ(StartPathFor("/home/Robin/Zelvon"), "/home/Robin/Zelvon/");
    EXPECT_EQ(StartPathFor("/opt/binary/Zelvon"), "/opt/binary/Zelvon/");
    EXPECT_EQ(StartPathFor("/opt/Cabin"), "/opt/Cabin/");
}

TEST(Hosts, PathWordsMustSitOnTheirOwnHosts) {
    HostConfig hosts;
    EXPECT_TRUE(hosts.Problems().isEmpty());
    EXPECT_EQ(hosts.teleboerseDomain(), "teleboerse.de");
    hosts.yahoo = "quotes.localhost:8080";
    EXPECT_EQ(hosts.Problems().size(), 1);
    hosts = HostConfig();
    hosts.onvista = "onvista-via-comdirect.example";
    ASSERT_EQ(hosts.Problems().size(), 1);
    EXPECT_TRUE(hosts.Problems().front().contains("Zelvon_Host_Onvista"));
    hosts = HostConfig();
    hosts.teleboerse = "teleboerse.localhost:9443";
    EXPECT_EQ(hosts.teleboerseDomain(), "teleboerse.localhost");
    EXPECT_TRUE(hosts.Problems().isEmpty());
}

}  // namespace
}  // namespace zelvon
