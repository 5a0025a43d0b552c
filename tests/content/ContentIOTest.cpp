/*
 * Checks the content tool's writers. encodePng gives bytes that start with the PNG signature and
 * match for the same image, and an empty image gives no bytes. Two writeZip calls with the same
 * entries give byte-identical files, and libzip can read those files back.
 */
#include "tools/content/ContentIO.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <string>

TEST(ContentIO, PngHasSignatureAndIsStable)
{
    RgbaImage image(3, 2);
    image.at(1, 1)[0] = 200;
    image.at(1, 1)[3] = 255;
    const ByteBuffer a = encodePng(image), b = encodePng(image);
    ASSERT_GT(a.size(), 8u);
    // Byte 1 of the fixed PNG signature is the letter 'P'.
    EXPECT_EQ(a[1], 'P');
    EXPECT_EQ(a, b);
    EXPECT_TRUE(encodePng(RgbaImage()).empty());
}

TEST(ContentIO, ZipRoundTripAndIdenticalBytes)
{
    const std::string p1 = std::string(TUMBLOR_BINARY_DIR) + "/contentio_a.zip";
    const std::string p2 = std::string(TUMBLOR_BINARY_DIR) + "/contentio_b.zip";
    const std::vector<ZipEntry> entries = {{"a.txt", toBytes("hello")},
                                           {"dir/b.bin", ByteBuffer(1000, 7)}};
    ASSERT_TRUE(writeZip(p1, entries));
    ASSERT_TRUE(writeZip(p2, entries));
    ByteBuffer z1, z2;
    ASSERT_TRUE(readWholeFile(p1, z1));
    ASSERT_TRUE(readWholeFile(p2, z2));
    // Two writes of the same entries must match byte for byte, so nothing in the archive may
    // change from one run to the next.
    EXPECT_EQ(z1, z2);

    int err = 0;
    zip_t* archive = zip_open(p1.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 2);
    zip_file_t* f = zip_fopen(archive, "a.txt", 0);
    ASSERT_NE(f, nullptr);
    char buf[16] = {0};
    // The buffer starts zeroed and is larger than the five bytes read, so EXPECT_STREQ sees a
    // terminated string.
    EXPECT_EQ(zip_fread(f, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    zip_fclose(f);
    zip_close(archive);
    std::remove(p1.c_str());
    std::remove(p2.c_str());
}
