// Runs one data-file transfer and prints its result: download_probe URL TARGET EXPECTED_SIZE.
// Exit code 0 only for a whole file put in place.
#include "DataFileTransfer.h"

#include <iostream>

namespace
{
    struct Waiter : DataFileTransfer::Listener
    {
        void transferProgress (juce::int64, juce::int64) override {}
        void transferFinished (const juce::String& r) override { result = r; done.signal(); }
        juce::String result;
        juce::WaitableEvent done;
    };
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: download_probe URL TARGET EXPECTED_SIZE\n";
        return 2;
    }

    Waiter waiter;
    {
        const juce::URL url { juce::String (argv[1]) };
        const juce::File target { juce::String (argv[2]) };
        DataFileTransfer transfer (url, target, juce::String (argv[3]).getLargeIntValue(), waiter, 5000);
        transfer.Start();
        if (! waiter.done.wait (60000))
            waiter.result = "(no result within 60 s)";
    }
    std::cout << waiter.result << std::endl;
    return waiter.result == DataFileTransfer::resultOk ? 0 : 1;
}
