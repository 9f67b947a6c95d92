#pragma once
// Registers the vocabulary's components for scene documents.
void registerVocabularyComponents();
