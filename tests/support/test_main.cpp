#include "common/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Every test runs in its own fresh working directory, with its own log file.
class WorkingDirPerTest : public testing::EmptyTestEventListener
{
	void OnTestStart(const testing::TestInfo&) override
	{
		dir_ = std::make_unique<Varkhold::TestSupport::ScopedWorkingDir>();
		Varkhold::Log::ReopenLogFile();
	}
	void OnTestEnd(const testing::TestInfo&) override
	{
		Varkhold::Log::SetLogListener({});
		dir_.reset();
	}
	std::unique_ptr<Varkhold::TestSupport::ScopedWorkingDir> dir_;
};

} // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	testing::UnitTest::GetInstance()->listeners().Append(new WorkingDirPerTest);
	return RUN_ALL_TESTS();
}
