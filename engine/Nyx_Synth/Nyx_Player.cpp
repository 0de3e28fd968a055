#include "Nyx_Player.h"

#include "DataFileReader.h"

#include <cmath>
#include <cstring>

Nyx_Player::Nyx_Player()
{
    std::memcpy (data.header.magic, "Nyx", 4);
    data.header.sampleCount = 1;
    data.header.zoneCount = 1;

    std::memcpy (key, Nyx::PublishedDataFile::key, sizeof (key));
    ResetUserGlobals();
}

void Nyx_Player::AllSoundsOff()
{
    loaded = ! data.samples.empty();
}

void Nyx_Player::ResetUserGlobals()
{
    resonanceAmount = 0.5f;
    pedalVelocity = 0.5f;
    pressureSmoothingAmount = 0.5f;
    pressureCoefficient = std::exp ((1.35f - pressureSmoothingAmount) * (-6.2831855f / controlRate));
    pressureCoefficientComplement = 1.0f - pressureCoefficient;
}

void Nyx_Player::LoadDataFile (const std::string& path)
{
    AllSoundsOff();
    ResetUserGlobals();
    loaded = false;

    Nyx::LoadSettings settings;
    settings.loadingMode = loadingMode;
    settings.identity = identity;
    settings.preloadSeconds = preloadSeconds;
    settings.key = key;

    Nyx::DataSet staging;
    if (Nyx::ReadDataFile (path, settings, staging) != Nyx::LoadResult::loaded)
        return;

    InstallDataSet (std::move (staging));
    ApplyHeader();
    loaded = true;
}

void Nyx_Player::InstallDataSet (Nyx::DataSet&& staging)
{
    data = std::move (staging);
}

void Nyx_Player::ApplyHeader()
{
    const Nyx::HeaderStruct& h = data.header;
    masterGain = std::pow (10.0f, h.masterLevelDb / 20.0f);
    bendUpRange = static_cast<float> (h.bendUp) / 12.0f;
    bendDownRange = static_cast<float> (h.bendDown) / 12.0f;
    portamentoCoefficient = std::exp (-4.6051702f / (h.portamentoTime * 500.0f));
}
