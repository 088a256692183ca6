#pragma once

#include "common/log.h"
#include "host/host.h"
#include "sample_data/sample_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Varkhold
{

// A host over the sample archive in the test's working directory, drawing
// through the software renderer.
class HostFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "the host opens a window: no X display";
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		TestSupport::WriteStringToFile("Varkhold.cfg", "r_software_rendering 1 r_msaa_level 0 s_nosound 1");
	}

	static bool LogContains(const std::string& text)
	{
		return TestSupport::ReadFileToString("varkhold.log").find(text) != std::string::npos;
	}

	// How often the text occurs in the log so far.
	static size_t LogCount(const std::string& text)
	{
		const std::string log = TestSupport::ReadFileToString("varkhold.log");
		size_t count = 0;
		for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
			++count;
		return count;
	}

	void Frames(Host& host, const int count)
	{
		for (int i = 0; i < count; ++i)
			ASSERT_TRUE(host.Loop());
	}
};

} // namespace Varkhold
